#pragma once
// Makes type-2+ packets byte by byte for tests and benchmarks, independently
// of the packet reader under test: a 58-byte header, packed messages (34-byte
// header, to, from, subject, text, each NUL-terminated), two zero bytes.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/byte_codec.h"
#include "support/znlib/nodeaddr.h"

namespace packet_maker {

struct Message {
  std::string area;  // empty: netmail
  TNodeAddr orig{};
  TNodeAddr dest{};
  std::string from = "Sender";
  std::string to = "All";
  std::string subject = "Subject";
  std::string date = "01 Jan 24  12:00:00";
  uint16_t attr = 0;
  std::string msgid;              // without "\x01MSGID: "
  std::vector<std::string> path;  // PATH lines, without "\x01PATH: "
  std::vector<std::string> seenby;
  std::string body = "Hello";     // lines separated by '\r'
};

// Echomail number n of the echo `area` as its hub sends it to us (both in
// one net): subject "Nachricht n", MSGID "<hub> <msgidBase + n>", the
// SEEN-BY of hub and us, the hub's PATH, and behind the default body
// `lines` lines naming the message.
inline Message HubEcho(const std::string& area, const TNodeAddr& hub, const TNodeAddr& us, int n,
                       int msgidBase, int lines = 0) {
  Message m;
  m.area = area;
  m.orig = hub;
  m.dest = us;
  m.subject = "Nachricht " + std::to_string(n);
  const std::string netNode = std::to_string(hub.Net) + "/" + std::to_string(hub.Node);
  m.msgid = std::to_string(hub.Zone) + ":" + netNode + " " + std::to_string(msgidBase + n);
  for (int line = 0; line < lines; ++line)
    m.body += "Zeile " + std::to_string(line) + " der Nachricht " + std::to_string(n) + "\r";
  m.seenby = {netNode + " " + std::to_string(us.Node)};
  m.path = {netNode};
  return m;
}

inline std::string Text(const Message& m) {
  std::string t;
  if (!m.area.empty()) t += "AREA:" + m.area + "\r";
  if (m.area.empty()) {
    t += "\x01INTL " + std::to_string(m.dest.Zone) + ":" + std::to_string(m.dest.Net) + "/" +
         std::to_string(m.dest.Node) + " " + std::to_string(m.orig.Zone) + ":" +
         std::to_string(m.orig.Net) + "/" + std::to_string(m.orig.Node) + "\r";
    if (m.orig.Point) t += "\x01" "FMPT " + std::to_string(m.orig.Point) + "\r";
    if (m.dest.Point) t += "\x01TOPT " + std::to_string(m.dest.Point) + "\r";
  }
  if (!m.msgid.empty()) t += "\x01MSGID: " + m.msgid + "\r";
  t += m.body;
  if (!t.empty() && t.back() != '\r') t += "\r";
  if (!m.area.empty()) {
    t += " * Origin: test (" + std::to_string(m.orig.Zone) + ":" + std::to_string(m.orig.Net) + "/" +
         std::to_string(m.orig.Node) + ")\r";
    for (const std::string& s : m.seenby) t += "SEEN-BY: " + s + "\r";
    for (const std::string& p : m.path) t += "\x01PATH: " + p + "\r";
  }
  return t;
}

inline void AppendMessage(bytes::Writer& w, const Message& m) {
  w.u16(2);
  w.u16(m.orig.Node);
  w.u16(m.dest.Node);
  w.u16(m.orig.Net);
  w.u16(m.dest.Net);
  w.u16(m.attr);
  w.u16(0);
  std::string date = m.date.substr(0, 19);
  date.resize(19, ' ');
  w.raw(date);
  w.u8(0);
  w.cstring(m.to.substr(0, 35));
  w.cstring(m.from.substr(0, 35));
  w.cstring(m.subject.substr(0, 71));
  w.cstring(Text(m));
}

inline void AppendHeader(bytes::Writer& w, const TNodeAddr& orig, const TNodeAddr& dest,
                         const std::string& password) {
  w.u16(orig.Node);
  w.u16(dest.Node);
  w.u16(2024);  // year
  w.u16(0);     // January
  w.u16(1);
  w.u16(12);
  w.u16(0);
  w.u16(0);
  w.u16(0);  // baud
  w.u16(2);  // packet type
  w.u16(orig.Net);
  w.u16(dest.Net);
  w.u8(0xFE);  // product code low
  w.u8(1);
  std::string pw = password.substr(0, 8);
  pw.resize(8, '\0');
  w.raw(pw);
  w.u16(orig.Zone);
  w.u16(dest.Zone);
  w.u16(0);       // aux net
  w.u16(0x0100);  // capability copy, byte-swapped
  w.u8(0);
  w.u8(0);
  w.u16(1);  // capability word: type 2+
  w.u16(orig.Zone);
  w.u16(dest.Zone);
  w.u16(orig.Point);
  w.u16(dest.Point);
  w.zeros(4);
}

inline std::vector<uint8_t> MakePacket(const TNodeAddr& orig, const TNodeAddr& dest,
                                       const std::string& password,
                                       const std::vector<Message>& messages) {
  bytes::Writer w(4096);
  AppendHeader(w, orig, dest, password);
  for (const Message& m : messages) AppendMessage(w, m);
  w.u16(0);
  return w.release();
}

inline bool WritePacket(const std::string& path, const std::vector<uint8_t>& data) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  return static_cast<bool>(out);
}

}  // namespace packet_maker
