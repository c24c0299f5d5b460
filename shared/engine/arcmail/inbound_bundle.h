#pragma once
// An inbound ARCmail bundle comes from outside: whatever its archiver puts
// out is not trusted. It is extracted into a fresh private directory; only
// the regular files named "*.pkt" (any case) are taken from there into the
// inbound, each under a name that no file there has yet, so one bundle can
// never overwrite another bundle's packet; everything else is dropped with
// the directory. A bundle that cannot be unpacked is set aside under an
// error extension so it is not tried again.
#include <string>
#include <vector>

// Makes the private directory for one bundle inside `parent`; '' on failure.
std::string MakeBundleExtractDir(const std::string& parent);

// Moves every regular "*.pkt" file of extractDir into targetDir under a free
// name and removes extractDir with what is left in it. `taken` gets the new
// paths. Symbolic links the bundle held are dropped with one ERROR line that
// names `bundle` and them. The number of packets moved.
int TakeExtractedPackets(const std::string& extractDir, const std::string& targetDir,
                         std::vector<std::string>& taken, const std::string& bundle);

// Renames the bundle to the extension "ERR", or when that name is taken to
// "ER0" .. "ER9": the new path, '' when every name is taken or the rename
// fails (the bundle then keeps its name).
std::string SetBundleAside(const std::string& bundle);

// An inbound entry that is a symbolic link is not followed, since it may
// point anywhere outside the home: the link itself is renamed to the
// extension "LNK" ("LN0" .. "LN9" when taken), so no later run looks at it
// again, and one ERROR line names it.
void SetInboundLinkAside(const std::string& path);
