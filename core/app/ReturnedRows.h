#pragma once

#include "InsertOutcome.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace tavrel::app {

// What identifies a `Checkinout` row for the unique index: the person and the time text.
// The SQLite insert keeps both as the UTF-8 bytes it binds, PostgreSQL as text.
template <typename Text>
Text RowKey(const Text& userid, const Text& timeText) {
    Text key;
    key.reserve(userid.size() + 1 + timeText.size());
    key += userid;
    key += '\x1f';
    key += timeText;
    return key;
}

// A multi-row insert that skips rows already stored hands back the rows it stored. Each one
// marks the first row of `keys` with its key not yet marked: of two equal rows the first is
// stored and the second is the duplicate. `outcomes` starts as all Duplicate.
template <typename Text, typename Key>
void MarkReturnedRow(const std::vector<Text>& keys, const Key& key, InsertOutcome* outcomes) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (outcomes[i] == InsertOutcome::Duplicate && keys[i] == key) {
            outcomes[i] = InsertOutcome::Inserted;
            return;
        }
    }
}

} // namespace tavrel::app
