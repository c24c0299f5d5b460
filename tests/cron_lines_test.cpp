// The cron lines shipped for a node (doc/examples/tavrix.cron) as cron
// runs them: at 03:30 the five-minute run of txr2 and the nightly cleaner
// are both due, and they must not work at the same time, for the cleaner
// renumbers and rebuilds the bases that txr2 scans and tosses. Stand-ins
// for tavrix-run and txrcln2 note when they start and when they end.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program_home.h"

namespace {

using namespace program_home;

// Whether a cron time field ("*", "*/5", "30") takes the value.
bool FieldTakes(const std::string& field, int value) {
  if (field == "*") return true;
  if (field.starts_with("*/")) return value % std::stoi(field.substr(2)) == 0;
  return std::stoi(field) == value;
}

// The commands of the jobs of a cron.d file (five time fields, the user,
// the command) that are due at hour:minute; variable and comment lines are
// no jobs.
std::vector<std::string> CommandsDueAt(const std::string& cronFile, int hour, int minute) {
  std::vector<std::string> commands;
  std::istringstream lines(cronFile);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string minuteField, hourField, day, month, weekday, user;
    if (line.empty() || line[0] == '#' || !(words >> minuteField) || minuteField.find('=') != std::string::npos)
      continue;
    words >> hourField >> day >> month >> weekday >> user;
    std::string command;
    std::getline(words >> std::ws, command);
    if (FieldTakes(minuteField, minute) && FieldTakes(hourField, hour)) commands.push_back(command);
  }
  return commands;
}

class CronLines : public ProgramHome {
 protected:
  CronLines() : ProgramHome("txrcron") {}
};

TEST_F(CronLines, TheRunOfTxr2AndTheNightlyCleanerNeverWorkAtTheSameTime) {
  const fs::path cronFile = fs::path(TAVRIX_SOURCE_DIR) / "doc/examples/tavrix.cron";
  const std::vector<std::string> due = CommandsDueAt(ReadText(cronFile), 3, 30);
  ASSERT_EQ(due.size(), 2u) << cronFile << ": the txr2 and the cleaner lines are both due at 03:30";
  for (const char* name : {"tavrix-run", "txrcln2"}) {
    WriteText(bin_ / name, std::string("#!/bin/sh\necho \"start ") + name + "\" >>\"$TAVRIX/runs.txt\"\nsleep 1\necho \"end " +
                               name + "\" >>\"$TAVRIX/runs.txt\"\n");
    fs::permissions(bin_ / name, fs::perms::owner_all, fs::perm_options::add);
  }
  // Each job as cron starts it: its line handed to the shell, in "/", with
  // nothing in the environment but what the file sets (the home is ours).
  std::string both;
  for (size_t i = 0; i < due.size(); ++i) {
    const fs::path job = root_ / ("job" + std::to_string(i) + ".sh");
    WriteText(job, due[i] + "\n");
    both += "(cd / && env -i SHELL=/bin/sh PATH='" + bin_.string() + ":/usr/bin:/bin' TAVRIX='" + home_.string() +
            "' /bin/sh '" + job.string() + "') & ";
  }
  ASSERT_EQ(Shell(both + "wait"), 0);
  const std::string runs = ReadText(home_ / "runs.txt");
  const bool oneAfterTheOther = runs == "start tavrix-run\nend tavrix-run\nstart txrcln2\nend txrcln2\n" ||
                                runs == "start txrcln2\nend txrcln2\nstart tavrix-run\nend tavrix-run\n";
  EXPECT_TRUE(oneAfterTheOther) << cronFile << ": the runs overlap; make both lines wait for one lock:\n" << runs;
}

}  // namespace
