#pragma once
// Room kept on the disk for the forwards of the batch in hand. An echomail
// is stored before it is forwarded; should its links' packets then find no
// room, its forwards wait in the held folder (THeldForwards), and should
// that have none either, it would be stored but not forwarded, and putting
// its packet back would store it twice. So before an echomail with
// receivers is stored, a file in the held folder grows by what its forwards
// may take at most; forwards that must be held get that room first
// (Release). A message the room cannot be had for is not stored: it stays
// with its packet like one whose store failed. Once a batch's forwards are
// in their packets its room is the next batch's (PassOn): the file stays,
// so a toss does not give room back and take it again for every batch.
#include <cstdint>
#include <string>

class TForwardRoom {
 public:
  // file: the file that keeps the room, in the held folder (made when
  // first needed).
  explicit TForwardRoom(std::string file);
  ~TForwardRoom() { Release(); }
  TForwardRoom(const TForwardRoom&) = delete;
  TForwardRoom& operator=(const TForwardRoom&) = delete;

  // Keeps `bytes` more; false (and nothing more kept) when the disk has not
  // that much room.
  bool Grow(int64_t bytes);
  // Whether nothing is kept for the batch in hand.
  bool Empty() const { return kept_ == 0; }
  // The batch in hand is settled: the next one keeps what it asks for in the
  // room the file takes already, and grows it only beyond that.
  void PassOn();
  // Gives the room back to the disk: the file goes.
  void Release();
  const std::string& File() const { return file_; }

 private:
  std::string file_;
  // Bytes the batch in hand asked for, and bytes the file takes (ahead of
  // them, in steps).
  int64_t kept_ = 0;
  int64_t taken_ = 0;
  // How much the file grows by: the most a batch asked for, at least a step.
  int64_t step_;
};
