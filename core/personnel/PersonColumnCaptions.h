#pragma once

#include "PersonImportColumns.h"

#include <QString>
#include <functional>
#include <optional>

namespace tavrel::personnel {

// The captions the program itself shows for the columns of a personnel file: the personnel
// grid's column captions and the person editor's labels, in every language the program knows.
// A file's heading may be any of them, so that a list copied from the grid or written in
// another language's window reads back.

// The caption of the column in the active language: the grid's where the grid shows the
// column, the editor's label (without its colon) for the others.
QString PersonColumnCaption(PersonColumn column);

// The column whose caption, folded by `fold`, is `folded`: a caption of the built-in texts,
// of the active language, or of a language file shipped with the program.
std::optional<PersonColumn> PersonColumnOfCaption(const QString& folded,
                                                  const std::function<QString(QString)>& fold);

} // namespace tavrel::personnel
