#pragma once
// The write lock of a base the cleaner rebuilds, held from before the copy
// until the rebuilt files have replaced the old ones, so that no other
// program (a toss beside the cleaner) appends to files the replace then
// drops. The rebuilt files are held the same way before they are moved in:
// a program that opens the base during the moves waits for both locks and
// then finds the new files complete. Writers of the formats see a lock on
// replaced files and follow the base to its new files.
#include <memory>

class TMsgBase;

// Opens the base and takes its write lock (JAM, Squish, Hudson; the folder
// of a *.MSG base, which a scan holds while it marks the files it read; the
// other formats have none), waiting up to about a minute while another
// program holds it; false when it cannot be opened or stays busy. The lock
// goes with the Close of the base.
bool OpenAndHold(TMsgBase& base);
