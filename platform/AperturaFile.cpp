#include "AperturaFile.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace AperturaFile {

void apri(const QString& file, std::function<void()> nonAperto) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Qt starts xdg-open detached and takes its start for success: a desktop with no application
    // for the type would then say nothing. Run here, its exit code tells.
    const QString lanciatore = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!lanciatore.isEmpty()) {
        // Not owned by anything that ends before it: an application xdg-open waits for (a desktop
        // without its own opener) outlives any window. It goes when it ends.
        auto* processo = new QProcess;
        processo->setProgram(lanciatore);
        processo->setArguments({file});
        processo->setStandardInputFile(QProcess::nullDevice());
        processo->setStandardOutputFile(QProcess::nullDevice());
        processo->setStandardErrorFile(QProcess::nullDevice());
        QObject::connect(processo, &QProcess::finished, processo,
                         [processo, nonAperto](int codice, QProcess::ExitStatus stato) {
                             processo->deleteLater();
                             if (stato != QProcess::NormalExit || codice != 0)
                                 nonAperto();
                         });
        QObject::connect(processo, &QProcess::errorOccurred, processo,
                         [processo, nonAperto](QProcess::ProcessError errore) {
                             if (errore != QProcess::FailedToStart)
                                 return;
                             processo->deleteLater();
                             nonAperto();
                         });
        processo->start();
        return;
    }
#endif
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        nonAperto();
}

} // namespace AperturaFile
