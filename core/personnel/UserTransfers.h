#pragma once

#include "TemplateFileBatch.h"
#include "UserRecord.h"
#include "UserTransferPayload.h"
#include "terminal/TerminalSession.h"

#include <vector>

namespace tavrel::personnel {

// The exchanges that move users and templates between the current terminal and the template
// files. None writes a result line: the loops that use them report in their own words.

// Writes 1 to 12 encoded records of the terminal's format. A failed exchange, a wrong reply
// code or status 1 fail the whole batch; any other answer says which records were stored.
StoredMask SendUserBatch(terminal::TerminalSession& session, UserFormat format,
                         const std::vector<QByteArray>& records);

// Reads one template (slot 1 or 2): its bytes, or empty bytes when the terminal answers that it
// has no template there. Nothing when the exchange fails or the terminal refuses.
std::optional<QByteArray> ReadTemplate(terminal::TerminalSession& session, std::uint32_t number,
                                       int slot);

// Reads one template (slot 1 or 2) into the person's template file, replacing any file there.
// A terminal without that template answers so and leaves the files as they are; that is
// success. False when the exchange fails, the terminal refuses, or the file cannot be written.
// With a batch, the file is written through it and durable once the batch is flushed.
bool DownloadTemplate(terminal::TerminalSession& session, const QString& programFolder,
                      std::uint32_t number, int slot, TemplateFileBatch* batch = nullptr);

// The template the person's file for the slot (1 or 2) holds, as an upload would send it;
// nothing when the file is missing or unreadable (too short, or its sums differ).
std::optional<QByteArray> TemplateToSend(const QString& programFolder, std::uint32_t number,
                                         int slot);

// Sends the person's template file for the slot. A missing or unreadable file is nothing to
// send, which counts as done.
bool UploadTemplate(terminal::TerminalSession& session, const QString& programFolder,
                    std::uint32_t number, int slot);

// Removes the user and their templates from the terminal; whatever the status, a reply to
// the command is success.
bool DeleteTerminalUser(terminal::TerminalSession& session, std::uint32_t number);

} // namespace tavrel::personnel
