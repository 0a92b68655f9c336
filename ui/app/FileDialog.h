#pragma once

#include <QString>

class QWidget;

namespace tavrel::ui {

// What a file dialog asks for.
enum class FileDialogKind {
    Open,                      // an existing file
    Save,                      // a name to save under; asks before replacing a file
    SaveWithoutReplaceQuestion // the caller asks about a file that exists itself
};

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    QString caption;
    QString start;  // the folder it opens in, or a file there to preselect
    QString filter; // in Qt's form: "文本文件 (*.txt);;所有文件 (*)"
    QString objectName;
};

// Every file and picture chooser of the program goes through this dialog. It lists folders
// without ever opening a listed file: Qt's own dialog, never the platform's, with icons and
// type texts told from the name alone. Opening a file only to guess its type closes that
// descriptor again, and on POSIX closing any descriptor of a file drops every lock this process
// holds on it; for the program's SQLite database, its log and its shared memory, that lets
// another process take the log for its own and delete it under the program's connections.
// Returns the chosen file, empty when cancelled.
QString ChooseFile(QWidget* parent, const FileDialogRequest& request);

} // namespace tavrel::ui
