// Every payload decoder of the data a terminal sends: record blocks, record times, counts,
// model names, firmware versions and clock data. None may crash or read outside its input,
// and what decodes must encode back to the same bytes.
#include "protocol/AttendanceRecordPayload.h"
#include "protocol/ClockPayload.h"
#include "protocol/RecordCountsPayload.h"
#include "protocol/RecordTime.h"
#include "protocol/TerminalInfoPayload.h"

#include <cstdlib>

using namespace tavrel::protocol;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    const auto records = DecodeRecordBlock(bytes);
    if (!records.empty() && EncodeRecordBlock(records).mid(1) !=
                                bytes.sliced(1, qsizetype(records.size()) * kAttendanceRecordSize))
        std::abort();
    for (const AttendanceRecord& record : records) {
        for (const auto encoding : {RecordTimeEncoding::Legacy, RecordTimeEncoding::Seconds}) {
            const QDateTime time = DecodeRecordTime(record.checkTime, encoding);
            if (!time.isValid())
                std::abort();
            // Whatever the encoder accepts must decode to the same time.
            if (const auto value = EncodeRecordTime(time, encoding);
                value && DecodeRecordTime(*value, encoding) != time)
                std::abort();
        }
    }

    if (const auto counts = DecodeRecordCounts(bytes);
        counts && EncodeRecordCounts(*counts) != bytes.first(kRecordCountsPayloadSize))
        std::abort();
    if (DecodeModelName(bytes).size() > kModelNameSize ||
        DecodeFirmwareVersion(bytes).size() > kFirmwareVersionSize)
        std::abort();
    if (const auto clock = DecodeClockPayload(bytes); clock && EncodeClockPayload(*clock) != bytes)
        std::abort();
    return 0;
}
