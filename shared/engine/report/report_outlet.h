#pragma once
// TReportOutlet: what the report wing asks of the run it reports on: the
// groups, read from their file on demand. The task driver is the real one.
class TReportOutlet {
 public:
  // Reads the groups from their file.
  virtual void ReadGroups() = 0;

 protected:
  ~TReportOutlet() = default;
};
