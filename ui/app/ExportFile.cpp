#include "app/ExportFile.h"

#include "app/FileDialog.h"
#include "app/Prompter.h"
#include "records/ExportMessages.h"

#include <QFileInfo>

namespace tavrel::ui {

QString ChooseExportFile(QWidget* parent, const QString& programFolder, const QString& filter) {
    return ChooseFile(parent,
                      {FileDialogKind::SaveWithoutReplaceQuestion, {}, programFolder, filter, {}});
}

bool MayReplaceExportFile(Prompter& prompter, const QString& fileName) {
    const QFileInfo file(fileName);
    return !file.exists() || prompter.confirm(records::FileExistsQuestion(file.fileName()),
                                              engine::DefaultButton::Ok);
}

} // namespace tavrel::ui
