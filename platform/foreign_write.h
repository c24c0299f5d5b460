#pragma once
// Whether anyone but the running user and root may change a file or
// directory. A program that runs the commands a file names (archivers,
// mailer semaphores, the main configuration) must not read one that another
// user can change: run as root, it would run that user's commands as root.
#include <string>

namespace platform {

struct ForeignWrite {
  enum class Who {
    NoOne,       // only the running user and root can change it
    Missing,     // there is no such file
    OtherOwner,  // it belongs to another user (not root)
    OtherGroup,  // its group may write it, and that is not the running user's group nor root's
    Everyone,    // everyone may write it
  };
  Who who = Who::NoOne;
  unsigned owner = 0;  // the owner's user id
  unsigned group = 0;  // its group id
  unsigned mode = 0;   // its permission bits (with set-id and sticky bits)
};

// Who else may change `path` (symbolic links followed); the first of
// OtherOwner, Everyone and OtherGroup that holds.
ForeignWrite ForeignWriteOf(const std::string& path);

// What File::OpenGuarded refuses at `path`, the name not followed as a
// link: a symbolic link, a file with more than one name, no regular file,
// or (ownOnly: for the modes that create) a file of another user than the
// running one and root. Another user may have put it there to take what is
// read or written to a file of their choosing.
struct PlantedFile {
  enum class Kind { None, Link, SeveralNames, NotRegular, OtherOwner };
  Kind kind = Kind::None;
  unsigned owner = 0;  // OtherOwner: who owns it
  std::string target;  // Link: where it points
};
PlantedFile PlantedFileAt(const std::string& path, bool ownOnly);

// The running user's id, for texts that name what to change.
unsigned RunningUserId();
// The login name of a user id, '' when the system knows none.
std::string UserName(unsigned id);
// Its login name, else the id itself.
std::string UserNameOrId(unsigned id);

}  // namespace platform
