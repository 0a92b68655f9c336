#pragma once

#include "terminal/Message.h"

namespace tavrel::records {

// The texts of section "Message" that record handling writes.
using RecordMessage = terminal::Message;

inline constexpr RecordMessage kCountsFailed{"Msg119", "读取考勤机上的记录数信息失败"};
inline constexpr RecordMessage kBlockFailed{"Msg15", "读取考勤记录失败"};
inline constexpr RecordMessage kDownloadDone{"Msg16",
                                             "读取考勤记录完成，记录总数：%d ，读取成功：%d "};
inline constexpr RecordMessage kNoNewRecords{"Msg47", "没有新记录"};
inline constexpr RecordMessage kNoRecords{"Msg48", "没有记录"};
inline constexpr RecordMessage kCleared{"Msg116", "清除考勤记录成功"};
inline constexpr RecordMessage kClearFailed{"Msg117", "清除考勤记录失败"};
// Followed by the personnel number and the stored time.
// A terminal's forced status (`RecStatus`) is unknown: its records are not stored at all.
inline constexpr RecordMessage kRecStatusUnread{
    "RecStatusUnread", "无法读取终端列表，终端设定的考勤状态不明，记录没有保存"};
inline constexpr RecordMessage kUnwritableRecordTime{"RecordTimeUnwritable",
                                                     "记录时间无法写入考勤机，已跳过："};

} // namespace tavrel::records
