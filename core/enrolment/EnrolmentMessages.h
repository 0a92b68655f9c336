#pragma once

#include "terminal/Message.h"

namespace tavrel::enrolment {

// A text of section "Message": its key and built-in default.
using EnrolmentMessage = terminal::Message;

inline constexpr EnrolmentMessage kScannerConnected{"Msg92", "指纹仪连接正常"};
inline constexpr EnrolmentMessage kScannerNotConnected{"Msg93", "指纹仪未连接！"};
inline constexpr EnrolmentMessage kPlaceFinger{"Msg94", "请按手指..."};
inline constexpr EnrolmentMessage kPlaceFingerAgain{"Msg150", "请再按手指..."};
inline constexpr EnrolmentMessage kTimedOut{"Msg149", "登记超时！"};
inline constexpr EnrolmentMessage kPressesDiffer{"Msg151", "两次手指比对失败，需要重新登记！"};
inline constexpr EnrolmentMessage kAlreadyEnrolled{"Msg152", "指纹重复，需要重新登记！"};
inline constexpr EnrolmentMessage kEnrolled{"Msg95", "登记成功！"};
inline constexpr EnrolmentMessage kLoadingTemplates{"Msg153", "正在加载指纹模板..."};
inline constexpr EnrolmentMessage kTemplatesLoaded{"Msg154", "加载指纹模板完成"};
// The template file could not be written (a full disk, a read-only folder, a number that is
// not a personnel number): the finger is not enrolled.
inline constexpr EnrolmentMessage kTemplateNotWritten{"TemplateNotWritten",
                                                      "指纹模板文件无法保存！"};

} // namespace tavrel::enrolment
