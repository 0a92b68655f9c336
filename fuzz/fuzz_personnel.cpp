// What terminals and files hand the personnel transfers: user records of both formats, user
// blocks, write and template replies, and template files. None may crash or read outside its
// input; what decodes must travel back unchanged.
#include "personnel/TemplateFile.h"
#include "personnel/UserRecord.h"
#include "personnel/UserTransferPayload.h"

#include <cstdlib>

using namespace tavrel::personnel;

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

// Empty text passes because the loop never runs. Only ASCII '0' to '9' count as digits.
bool AllDigits(const QString& text) {
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// A received user sent back again keeps its number, password and card.
void CheckUser(UserFormat format, const MemUser& user) {
    // A decoded user must have authority 0 to 3, a password of at most 15 digits and a card of
    // digits only, which may be empty.
    check(user.UAuth >= 0 && user.UAuth <= 3);
    check(AllDigits(user.Upwd) && user.Upwd.size() <= 15);
    check(AllDigits(user.UCardNo));
    // Numbers that PersonnelNumberFits refuses are skipped, so the round trip covers only numbers
    // the send path can carry.
    if (!PersonnelNumberFits(user.Ucode))
        return;
    // Group and attendance mode are cut to uint8_t here, so the group comparison below also checks
    // that the decoded group fits in a byte.
    const PersonToSend person{
        QString::number(user.Ucode), user.Upwd, user.UCardNo, user.Uname, std::uint8_t(user.Ugroup),
        std::uint8_t(user.Uattmode), user.UAuth};
    const auto encoded = EncodeUserRecord(format, person);
    check(std::holds_alternative<QByteArray>(encoded));
    const auto again = DecodeUserRecord(format, std::get<QByteArray>(encoded));
    // The name and attendance mode are not compared, and authority counts only as administrator or
    // not.
    check(again && again->Ucode == user.Ucode && again->Upwd == user.Upwd &&
          again->UCardNo == user.UCardNo && again->Ugroup == user.Ugroup &&
          (again->UAuth == kAdministratorFlag) == (user.UAuth == kAdministratorFlag));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    for (const auto format : {UserFormat::UserRecord27, UserFormat::UserRecord30}) {
        if (const auto user = DecodeUserRecord(format, bytes))
            CheckUser(format, *user);
        const auto records = SplitUserBlock(format, bytes);
        const auto users = DecodeUserBlock(format, bytes);
        // Splitting a block and decoding it must find the same number of records.
        check(users.size() == records.size());
        if (!records.empty()) {
            std::vector<QByteArray> copies;
            for (const QByteArrayView record : records)
                copies.push_back(record.toByteArray());
            // The block's first byte is not compared. The re-encoded records must match the input
            // from offset 1 for exactly records.size() record lengths.
            check(EncodeUserBlock(copies).sliced(1) ==
                  bytes.sliced(1, qsizetype(records.size()) * UserRecordSize(format)));
        }
    }

    if (!bytes.isEmpty()) {
        // The first byte is read as the status and the rest as the reply body. Status 1 must
        // always mean the whole batch failed.
        const auto status = std::uint8_t(bytes[0]);
        const StoredMask stored = InterpretUserWriteReply(status, bytes.sliced(1));
        check(status != 1 || stored.kind == StoredMask::Kind::BatchFailed);
        const TemplateReply reply = InterpretTemplateReadReply(status, bytes.sliced(1));
        check(reply.kind != TemplateReply::Kind::Template ||
              reply.templateBytes.size() == kTemplateSize);
    }
    // Requests whose number needs more than 32 bits cannot be re-encoded. The others must
    // reproduce the first 344 input bytes.
    if (const auto write = DecodeTemplateWriteRequest(bytes); write && write->number <= 0xFFFFFFFF)
        check(EncodeTemplateWriteRequest(std::uint32_t(write->number), write->slot,
                                         write->templateBytes) == bytes.first(344));

    if (const auto templateBytes = DecodeTemplateFile(bytes)) {
        check(templateBytes->size() == kTemplateSize);
        // The template is split into halves and written as a new file, which must decode to the
        // same bytes.
        const QByteArray file = EncodeTemplateFile(templateBytes->first(kTemplateHalfSize),
                                                   templateBytes->sliced(kTemplateHalfSize));
        check(DecodeTemplateFile(file) == templateBytes);
    }
    return 0;
}
