/*
 * Builds a QFileDialog from a FileDialogRequest, then either runs it modally and returns the
 * chosen path, or shows the built-in variant briefly and saves a screenshot of it. Both give an
 * empty or false result when no widget application is running.
 */
#include "platform/system/FileDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QPixmap>
#include <QString>

#include <memory>

namespace keyloft::platform {
namespace {

QString Q(const std::wstring& s) { return QString::fromStdWString(s); }

std::unique_ptr<QFileDialog> MakeDialog(const FileDialogRequest& r) {
    auto dialog = std::make_unique<QFileDialog>(nullptr, Q(r.title));
    dialog->setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setNameFilter(Q(r.filterCaption) + " (" + Q(r.pattern) + ")");
    // "*.xml" -> "xml": a name typed without an extension gets it.
    const std::wstring suffix = r.pattern.rfind(L"*.", 0) == 0 ? r.pattern.substr(2) : std::wstring();
    if (!suffix.empty() && suffix != L"*") dialog->setDefaultSuffix(Q(suffix));
    dialog->setOption(QFileDialog::DontUseNativeDialog, r.builtIn);
    dialog->setWindowModality(Qt::ApplicationModal);
    return dialog;
}

}  // namespace

std::wstring ChooseFile(const FileDialogRequest& request) {
    // The cast fails with no application object or with a non-widget QCoreApplication, where no
    // dialog can be shown.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return {};
    auto dialog = MakeDialog(request);
    if (dialog->exec() != QDialog::Accepted) return {};
    const QStringList files = dialog->selectedFiles();
    return files.isEmpty() ? std::wstring() : files.first().toStdWString();
}

bool SaveFileDialogPicture(const FileDialogRequest& request, const std::string& pngPath) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    FileDialogRequest builtIn = request;
    builtIn.builtIn = true;
    auto dialog = MakeDialog(builtIn);
    dialog->resize(720, 480);
    dialog->show();
    // About twenty rounds of up to 20 ms let the dialog lay out and paint before it is grabbed.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const bool saved = dialog->grab().save(QString::fromStdString(pngPath), "PNG");
    dialog->close();
    return saved;
}

}  // namespace keyloft::platform
