#pragma once
// The postings of TXRPOST2. Each builds the program base for itself (the
// full start-up sequence with the lock) and frees it afterwards: echomail
// goes as a new packet into the local inbound, for the next toss to store
// and send to the area's links; netmail goes straight into the netmail
// folder.
#include "programs/poster/post_params.h"

enum class PostOutcome {
  Posted,
  NotPosted,   // reported; nothing (or, for a list, no message) was posted
  InitFailed,  // the program base could not start
};

PostOutcome PostEchomail(const PostParams& params);
// To the links of GroupSpec's groups, else to Dest.
PostOutcome PostNetmail(const PostParams& params);
// One netmail per line of the address-list file named behind the '@' of
// GroupSpec, each with a program base of its own.
PostOutcome PostToAddressList(const PostParams& params);
