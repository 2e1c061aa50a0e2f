/*
 * Opens help pages in the browser and shows the folder picker, each through a replaceable
 * function. When impostaApriIndirizzo or impostaSceltaCartella has installed one, it answers
 * instead of QDesktopServices or QFileDialog. A help address joins the help-site setting, without
 * its trailing slashes, to a page path.
 */
#include "Modulo.h"

#include "Globali.h"
#include "Impostazioni.h"

#include <QDesktopServices>
#include <QFileDialog>

namespace Modulo {

namespace {
// Replacements set by impostaApriIndirizzo and impostaSceltaCartella; an empty function means the
// desktop service or the Qt dialog is used.
std::function<void(const QUrl&)> g_apri;
std::function<QString(const QString&, const QString&)> g_scelta;

void apri(const QUrl& u) {
    // The result is ignored: nothing is reported when no browser opens.
    if (g_apri)
        g_apri(u);
    else
        QDesktopServices::openUrl(u);
}
} // namespace

void impostaApriIndirizzo(std::function<void(const QUrl&)> f) {
    g_apri = std::move(f);
}
void impostaSceltaCartella(std::function<QString(const QString&, const QString&)> f) {
    g_scelta = std::move(f);
}

QUrl indirizzoGuida(const QString& pagina) {
    QString base = Impostazioni::indirizzoGuida();
    // Trailing slashes are stripped so that the page's leading slash gives exactly one; a setting
    // ending in "//" loses both.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + pagina);
}

void ApriHelpGriglia() {
    apri(indirizzoGuida(QStringLiteral("/help-funzionalita-griglia-corvella.aspx")));
}

void ApriGuidaVideo() {
    apri(indirizzoGuida(QStringLiteral("/help-video-guide-primo-utilizzo-corvella.aspx")));
}

QString BrowseForFolder(QWidget* proprietario, const QString& cartellaIniziale, const QString& titolo,
                        bool includiFile, bool nuovoStile) {
    Q_UNUSED(nuovoStile);
    QString iniziale = cartellaIniziale;
    // Backslashes become forward slashes, and that form is stored in CartellaIniziale even when a
    // replacement answers.
    iniziale.replace(QLatin1Char('\\'), QLatin1Char('/'));
    CartellaIniziale = iniziale;
    // The replacement gets only the folder and the title; the owner and includiFile never reach
    // it.
    if (g_scelta)
        return g_scelta(iniziale, titolo);
    QFileDialog::Options opzioni;
    if (!includiFile)
        opzioni |= QFileDialog::ShowDirsOnly;
    // An initial folder that does not exist opens the dialog on its default selection.
    return QFileDialog::getExistingDirectory(proprietario, titolo, iniziale, opzioni);
}

} // namespace Modulo
