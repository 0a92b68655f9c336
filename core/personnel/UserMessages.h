#pragma once

#include "terminal/Message.h"

namespace tavrel::personnel {

// The texts of section "Message" that the user transfers write.
using UserMessage = terminal::Message;

// Backup.
inline constexpr UserMessage kNoUsers{"Msg49", "没有人员"};
inline constexpr UserMessage kBackupFailed{"Msg17", "备份人员失败"};
inline constexpr UserMessage kUsersRead{"Msg18", "备份人员资料完成，记录总数：%d ，读取成功：%d "};
inline constexpr UserMessage kTemplateBackupStarts{"Msg19", "开始备份人员指纹..."};
inline constexpr UserMessage kBackupFinger1Failed{"Msg20", " 备份指纹1失败"};
inline constexpr UserMessage kBackupFinger2Failed{"Msg21", " 备份指纹2失败"};
inline constexpr UserMessage kBackupDone{"Msg22", "备份人员完成"};
// A user whose number the program cannot hold: followed by nothing, after the number.
inline constexpr UserMessage kReceivedNumberTooLarge{"UserNumberNotStored",
                                                     " 人员编号超过 4294967295，未保存"};
// A person the database refused while the backup merged them: after the number, before the
// database's own words.
inline constexpr UserMessage kMergeFailed{"UserNotStored", " 人员资料无法保存到数据库："};

// Restore and upload.
inline constexpr UserMessage kNothingToRestore{"Msg101", " 数据库中没有该机器的人员，无法恢复！"};
inline constexpr UserMessage kRestoring{"Msg102", "恢复人员资料..."};
inline constexpr UserMessage kRestoreBatchFailed{"Msg120", " 恢复人员资料失败"};
inline constexpr UserMessage kRestoreTemplateFailed{"Msg34", " 恢复指纹 %d 失败"};
inline constexpr UserMessage kRestoreDone{"Msg39", "恢复人员完成"};
inline constexpr UserMessage kUploadBatchFailed{"Msg121", " 上传人员资料失败"};
inline constexpr UserMessage kUploadTemplateFailed{"Msg35", " 上传指纹 %d 失败"};
inline constexpr UserMessage kUploadDone{"Msg33", "上传人员和指纹完成"};
// A name with characters the terminals' code page lacks: after the number and the name,
// before the name the terminal shows.
inline constexpr UserMessage kNameChanged{"UserNameChanged",
                                          "：姓名中有终端字库(GBK)没有的字符，终端上显示为 "};

// Download and delete.
inline constexpr UserMessage kDownloadFinger1Failed{"Msg23", " 下载指纹1失败"};
inline constexpr UserMessage kDownloadFinger2Failed{"Msg24", " 下载指纹2失败"};
inline constexpr UserMessage kDownloadDone{"Msg25", "下载指纹完成"};
inline constexpr UserMessage kDeleteFailed{"Msg26", "删除失败"};
inline constexpr UserMessage kDeleteDone{"Msg27", "从设备删除人员完成"};
// A pairing the database kept after the terminal deleted the user: after the number, before
// the database's own words.
inline constexpr UserMessage kPairingNotRemoved{"UserPairingNotRemoved",
                                                " 已从设备删除，但数据库中的对应关系无法删除："};

// The database took no person of a backup for so long that the backup gives it up: after
// the number and "UserNotStored".
inline constexpr UserMessage kStorageSilent{"StorageSilent", "数据库长时间没有响应"};

// The template files just written could not be made durable on the disk.
inline constexpr UserMessage kTemplatesNotDurable{"TemplatesNotDurable",
                                                  "指纹模板文件无法写入磁盘"};

// A database read the loops need failed: followed by the database's own words.
inline constexpr UserMessage kPersonsUnreadable{"UserRowsUnreadable", "无法读取人员资料："};

} // namespace tavrel::personnel
