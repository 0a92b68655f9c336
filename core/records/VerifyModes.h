#pragma once

#include <QString>

namespace tavrel::records {

// The name of a record's verify mode (`AttFlag`): how the person was identified. Bit 0 is
// fingerprint 1, bit 1 fingerprint 2, bit 2 password, bit 3 card; the single modes and five
// combinations have names from section "Resource" ("AttFlag1" to "AttFlag4"), a combination
// joins two of them with "+". Any other value has no name (an empty text).
QString VerifyModeName(int attFlag);

} // namespace tavrel::records
