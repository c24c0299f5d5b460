#include "programs/poster/run_poster.h"

#include "platform/abort_flag.h"
#include "platform/keyboard.h"
#include "programs/poster/post_params.h"
#include "programs/poster/posting.h"
#include "programs/poster/usage.h"
#include "shared/config/base_globals.h"
#include "shared/config/program_arguments.h"
#include "shared/engine/screen_output.h"

namespace {
constexpr int kInitFailedExitCode = 8;
}

int RunPoster() {
  ProgName = "TXRPost/2";
  platform::InstallAbortSignalHandlers();
  platform::EnableRawKeyboard();
  const std::vector<std::string>& args = ProgramArguments();
  if (args.size() < 2 || args.front() == "?") {
    TConsoleOutput console;
    ShowPosterUsage(console);
    return 0;
  }
  PostParams params;
  if (!ParsePostParams(args, params)) return 0;

  PostOutcome outcome;
  if (!params.Netmail)
    outcome = PostEchomail(params);
  else if (params.GroupSpec.starts_with("@"))
    outcome = PostToAddressList(params);
  else
    outcome = PostNetmail(params);
  platform::PollEscapeKey();
  return outcome == PostOutcome::InitFailed ? kInitFailedExitCode : 0;
}
