#pragma once
// ZNSTRING: the text, number, file-name and node-address functions of ZNLIB2.
#include "support/znlib/azstring.h"
#include "support/znlib/charset.h"
#include "support/znlib/filenames.h"
#include "support/znlib/form.h"
#include "support/znlib/hexbin.h"
#include "support/znlib/nodeaddr.h"
#include "support/znlib/numconv.h"
#include "support/znlib/padtrim.h"
#include "support/znlib/strcase.h"
#include "support/znlib/strcrc.h"
#include "support/znlib/strlimit.h"
#include "support/znlib/words.h"
