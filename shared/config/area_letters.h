#pragma once
// The one check of an area's two letters as the sysop wrote them: the base
// type (H J S N E L R K P, either case: msg_base_type.h) and the area kind (E N L B D and '*', upper case, as
// the engine compares them). A blank letter is a missing key. COMPILE and every import of areas use it, so a
// letter no program knows never reaches a store.
#include <string>

#include "shared/msgbase/msg_base_type.h"

// The letter in upper case (ASCII a..z only): the letters of areas and
// groups are compared in upper case, whichever case the sysop wrote.
char Upper(char c);

bool IsKnownBaseType(StoredBaseType type);
bool IsKnownAreaKind(char letter);

// What is wrong with the letter read for the key ("Basetyp" or "Typ"), in
// the words of a COMPILE line; '' when the letter is known.
std::string BaseTypeSlip(StoredBaseType type);
std::string AreaKindSlip(char letter);
