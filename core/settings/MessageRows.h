#pragma once

#include "TerminalMessages.h"
#include "app/DatabaseConnection.h"

#include <QString>
#include <vector>

namespace tavrel::settings {

// One line of the message list: a used slot with the person's name and department as the
// database knows them.
struct MessageRow {
    int slot = 0;
    QString kind; // private or public, in the active language
    std::uint64_t person = 0;
    QString name;
    QString department;
    QString start; // 2024-03-05
    QString end;
    QString text;
    friend bool operator==(const MessageRow&, const MessageRow&) = default;
};

// The rows of the messages read, in slot order. A person the database does not hold exactly
// once gets empty name and department; a public message gets none.
std::vector<MessageRow> MessageRows(const app::DatabaseConnection& db,
                                    const std::vector<MessageSlot>& messages);

// Whether a private message may be added for this personnel number: the person must be in
// the database.
bool MessagePersonKnown(const app::DatabaseConnection& db, std::uint64_t person);

} // namespace tavrel::settings
