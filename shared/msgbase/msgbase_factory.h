#pragma once
// The one way to a stored area: the base type of the area (msg_base_type.h)
// and its path give a base object of the right format; a passthrough area
// stores nothing, so there is no base object.
//
// The functions never report a failed Open or Create themselves: the caller
// gets null and reports in its own words.
#include <cstdint>
#include <memory>
#include <string>

#include "shared/msgbase/msg_base_type.h"
#include "shared/msgbase/msgbase.h"

// A new, unopened base; null for an empty path, for P and for an unknown
// type (the last two are reported with the stored letter).
std::unique_ptr<TMsgBase> NewMsgBase(StoredBaseType type, const std::string& path);
// An opened base, or null.
std::unique_ptr<TMsgBase> OpenMsgBase(StoredBaseType type, const std::string& path, uint16_t board);
// An opened base, created first when it does not exist; or null. A base
// that exists but would not open leaves its Status in openStatus, when
// given (MsgBaseStatus::Locked: another program, the cleaner's pack, holds
// the lock a Squish base takes on opening).
std::unique_ptr<TMsgBase> OpenOrCreateMsgBase(StoredBaseType type, const std::string& path, uint16_t board,
                                              uint16_t* openStatus = nullptr);
// A newly created base, left open for writing; or null.
std::unique_ptr<TMsgBase> CreateMsgBase(StoredBaseType type, const std::string& path, uint16_t board);
// Closes and destroys the base; true when Close returned 0, false when there
// was none.
bool CloseMsgBase(std::unique_ptr<TMsgBase>& base);
// Destroys the base without closing it; always true.
bool DisposeMsgBase(std::unique_ptr<TMsgBase>& base);

// The longest text a base of the type can hold (Hudson: its text blocks;
// the own header and text base: its 16-bit length with a line end and the
// closing 0); INT64_MAX where only the disk sets a bound.
int64_t MaxTextLengthOf(MsgBaseType type);
