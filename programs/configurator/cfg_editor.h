#pragma once
// TCfgEditor: the one object through which the configuration program reads
// and changes the configuration. As a mail engine it carries the whole
// program base (stores, lists, log) and the engine's operations (routing,
// relink, reports to the system operator); it adds the defaults that new
// links are copied from and the program's list exports and statistics.
#include <memory>
#include <string>

#include "shared/config/link.h"
#include "shared/engine/mail_engine.h"

class TCfgEditor : public TMailEngine {
 public:
  // Starts without lock and path check and goes on after store errors; makes
  // sure a group file exists and reports own addresses that areas and links
  // name but this system does not have.
  TCfgEditor();
  // Changed stores are saved under the lock; when another program holds
  // it they are not written (reported as errors).
  ~TCfgEditor() override;

  // Whether the area or link store changed since it was loaded or saved.
  bool HasUnsavedStores() const;

  // The link new links are copied from; null until loaded or created.
  std::unique_ptr<TLink> LinkDefaults;

  // Writes the defaults to "TXRLNK00.INI" in the home directory (private:
  // they may hold passwords). Nothing without defaults.
  virtual void WriteLinkDefaults();
  // Loads the defaults once: an old compiled "TXRLNK00.TXR" is converted to
  // the INI file first, else the first section of "TXRLNK00.INI" is read.
  virtual void LoadLinkDefaults();
  // Reads the old compiled defaults file; a file of another data level is
  // refused with a message.
  virtual void ReadOldLinkDefaults();

  // Lists and statistics (cfg_lists.cpp). The menu asks for groups and file
  // names; these write what was chosen. Groups are letters, "*" for all.
  // Echo statistics; nothing for empty groups or file name.
  virtual void WriteEchoStatistics(const std::string& Groups, const std::string& File);
  // Link statistics; nothing for an empty file name.
  virtual void WriteLinkStatistics(const std::string& Groups, const std::string& File);
  virtual void ResetAreaStatistics();
  virtual void ResetLinkStatistics();
  // The areas of the link with that address; false for an unknown link.
  virtual bool WriteOrderedAreaList(const std::string& Address, const std::string& File);
  virtual bool WriteAreaTagList(const std::string& Groups, bool WithDesc, const std::string& File);
  virtual bool WriteRuleFileList(const std::string& Groups, bool WithDesc, const std::string& File);
  virtual bool WriteZeroLinkEchos(const std::string& Groups, const std::string& File);
  virtual bool WriteNoTrafficEchos(const std::string& Groups, const std::string& File);
  // The password list in the given format, readable by its owner only.
  virtual bool WritePasswordList(const std::string& Format, const std::string& File);

 private:
  void ReportForeignAkas();
};

// The running configuration object, null outside its lifetime.
extern TCfgEditor* ConfigEditor;
