/*
 * Runs TXRPOST2. It answers a version request, sets the program name, installs the abort handlers
 * and raw keyboard, and shows the usage for fewer than two arguments or a help request. Otherwise
 * it parses the parameters and dispatches one posting: echomail for a non-NETMAIL target, the
 * address list for an '@' group part, and netmail otherwise. The exit code is 0 only for Posted; a
 * refused command line, NotPosted and InitFailed all give 8.
 */
#include "programs/poster/run_poster.h"

#include "platform/abort_flag.h"
#include "platform/keyboard.h"
#include "programs/poster/post_params.h"
#include "programs/poster/posting.h"
#include "programs/poster/usage.h"
#include "shared/engine/report/screen_output.h"
#include "shared/fileio/base_globals.h"
#include "shared/fileio/program_arguments.h"

namespace {
// A posting that did not happen, for whatever reason, must show in the exit
// code of the script that asked for it.
constexpr int kNotPostedExitCode = 8;
}

int RunPoster() {
  if (AnswerVersionRequest(ProgramArguments(), "txrpost2")) return 0;
  ProgName = "TXRPost/2";
  platform::InstallAbortSignalHandlers();
  platform::EnableRawKeyboard();
  const std::vector<std::string>& args = ProgramArguments();
  if (args.size() < 2 || IsHelpRequest(args)) {
    TConsoleOutput console;
    ShowPosterUsage(console);
    return 0;
  }
  PostParams params;
  if (!ParsePostParams(args, params)) return kNotPostedExitCode;

  PostOutcome outcome;
  if (!params.Netmail)
    outcome = PostEchomail(params);
  else if (params.GroupSpec.starts_with("@"))
    outcome = PostToAddressList(params);
  else
    outcome = PostNetmail(params);
  platform::PollEscapeKey();
  return outcome == PostOutcome::Posted ? 0 : kNotPostedExitCode;
}
