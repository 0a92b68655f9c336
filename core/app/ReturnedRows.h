#pragma once

#include "InsertOutcome.h"

#include <QString>
#include <vector>

namespace tavrel::app {

// What identifies a `Checkinout` row for the unique index: the person and the time text.
inline QString RowKey(const QString& userid, const QString& timeText) {
    return userid + QChar(u'\x1f') + timeText;
}

// A multi-row insert that skips rows already stored hands back the rows it stored. Each one
// marks the first row of `keys` with its key not yet marked: of two equal rows the first is
// stored and the second is the duplicate. `outcomes` starts as all Duplicate.
inline void MarkReturnedRow(const std::vector<QString>& keys, const QString& key,
                            InsertOutcome* outcomes) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (outcomes[i] == InsertOutcome::Duplicate && keys[i] == key) {
            outcomes[i] = InsertOutcome::Inserted;
            return;
        }
    }
}

} // namespace tavrel::app
