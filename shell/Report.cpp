#include "Report.h"

#include "ErroreTrappola.h"
#include "Errori.h"
#include "Globali.h"
#include "Impostazioni.h"
#include "ModelloReport.h"
#include "PosizioneFinestra.h"
#include "QN7Form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHideEvent>
#include <QPageSetupDialog>
#include <QPdfDocument>
#include <QPdfView>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

QPointer<Report> Report::s_finestra;

namespace {

std::function<bool(QPrinter&)> g_dialogoStampa;
std::function<QString(const QString&)> g_sceltaFile;

const QString NomeFinestra = QStringLiteral("Report");

// The folder a report was last exported to, while the program runs.
QString g_cartellaEsportazione;

// Where the file dialog of "Esporta" opens: the folder used last, while it exists, else the
// user's documents folder, made when the desktop has none yet (the dialog would otherwise open
// in the program's working folder), else the home folder.
QString cartellaEsportazione() {
    if (!g_cartellaEsportazione.isEmpty() && QDir(g_cartellaEsportazione).exists())
        return g_cartellaEsportazione;
    const QString documenti = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documenti.isEmpty() && QDir().mkpath(documenti))
        return documenti;
    return QDir::homePath();
}

// The hourglass for the life of the object.
struct CursoreAttesa {
    CursoreAttesa() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursoreAttesa() { QApplication::restoreOverrideCursor(); }
    CursoreAttesa(const CursoreAttesa&) = delete;
    CursoreAttesa& operator=(const CursoreAttesa&) = delete;
};

// The company database the reports log on to: objForm's connection fields, whatever their
// connection kind says, so the report reads through the same pooled connection as the windows
// (and sees the print lists they have just filled).
ParametriConnessione connessioneReport() {
    ParametriConnessione p = objForm().parametri();
    if (p.tipo == ACCESS)
        p.tipo = SQLServer;
    return p;
}

} // namespace

Report* Report::istanza() {
    if (!s_finestra)
        s_finestra = new Report;
    return s_finestra;
}

Report* Report::aperta() {
    return s_finestra;
}

void Report::impostaDialogoStampa(std::function<bool(QPrinter&)> f) {
    g_dialogoStampa = std::move(f);
}
void Report::impostaSceltaFilePdf(std::function<QString(const QString&)> f) {
    g_sceltaFile = std::move(f);
}

QString Report::titoloDa(const QString& CaptionForm) {
    return QString(CaptionForm).remove(QStringLiteral("Stampa "), Qt::CaseSensitive);
}

Report::Report(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(NomeFinestra);
    setAttribute(Qt::WA_DeleteOnClose);

    barra = new QToolBar(this);
    barra->setObjectName(QStringLiteral("barra"));
    barra->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Stampa = barra->addAction(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("Stampa"));
    Stampa->setObjectName(QStringLiteral("Stampa"));
    Stampa->setToolTip(QStringLiteral("Stampa il report"));
    Esporta = barra->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Esporta"));
    Esporta->setObjectName(QStringLiteral("Esporta"));
    Esporta->setToolTip(QStringLiteral("Esporta il report in un file PDF"));
    connect(Stampa, &QAction::triggered, this, &Report::stampa);
    connect(Esporta, &QAction::triggered, this, &Report::esporta);

    m_documentoPdf = new QPdfDocument(this);
    CRViewer1 = new QPdfView(this);
    CRViewer1->setObjectName(QStringLiteral("CRViewer1"));
    CRViewer1->setPageMode(QPdfView::PageMode::MultiPage);
    CRViewer1->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    CRViewer1->setDocument(m_documentoPdf);

    Avanzamento = new QProgressBar(this);
    Avanzamento->setObjectName(QStringLiteral("Avanzamento"));
    Avanzamento->setFormat(QStringLiteral("Pagina %v di %m"));
    Avanzamento->hide();

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(barra);
    l->addWidget(CRViewer1, 1);
    l->addWidget(Avanzamento);
    // Escape closes the viewer, as it closes the look-up lists.
    auto* chiudi = new QAction(this);
    chiudi->setObjectName(QStringLiteral("Chiudi"));
    chiudi->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(chiudi, &QAction::triggered, this, &QWidget::close);
    addAction(chiudi);
    // The size it asks for; the first show keeps it within the screen.
    resize(860, 980);
}

void Report::setVisible(bool visibile) {
    if (visibile && !m_collocata) {
        m_collocata = true;
        PosizioneFinestra::colloca(this, NomeFinestra);
    }
    QWidget::setVisible(visibile);
}

void Report::hideEvent(QHideEvent* e) {
    if (m_collocata && !e->spontaneous())
        PosizioneFinestra::ricorda(this, NomeFinestra);
    QWidget::hideEvent(e);
}

void Report::LoadReport(const QString& PathRpt, const QString& CaptionForm, const QString& GroupSelFormula,
                        const QString& Criterio) {
    ErroreTrappola::esegui(NomeFinestra, QStringLiteral("LoadReport"), [&] {
        CursoreAttesa attesa;
        setWindowTitle(CaptionForm);

        QString relativo = PathRpt;
        while (relativo.startsWith(QLatin1Char('\\')) || relativo.startsWith(QLatin1Char('/')))
            relativo.remove(0, 1);
        const ModelloReport modello = ModelloReport::carica(Impostazioni::percorso(relativo));

        QN7Form connessione;
        connessione.impostaParametri(connessioneReport());
        DocumentoReport documento = DocumentoReport::prepara(
            connessione, modello, GroupSelFormula, {titoloDa(CaptionForm), Criterio, objForm().NomeDB});

        // A report of more than one page shows its progress in the window while it is produced.
        const QByteArray pdf = documento.pdf([this](int pagina, int pagine) {
            if (pagine <= 1)
                return;
            if (Avanzamento->isHidden()) {
                Avanzamento->setRange(0, pagine);
                Avanzamento->show();
                show();
            }
            Avanzamento->setValue(pagina);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        Avanzamento->hide();

        m_documento = std::move(documento);
        m_pdf = pdf;
        mostraPdf(m_pdf);
        show();
        raise();
        activateWindow();
    });
    Avanzamento->hide();
}

void Report::mostraPdf(const QByteArray& pdf) {
    // A new document on its own copy of the bytes: the view renders pages in another thread,
    // which may still be reading the previous document while a second report is loaded.
    auto* documento = new QPdfDocument(this);
    auto* dati = new QBuffer(documento);
    dati->setData(pdf);
    dati->open(QIODevice::ReadOnly);
    documento->load(dati);
    CRViewer1->setDocument(documento);
    m_documentoPdf->deleteLater();
    m_documentoPdf = documento;
}

void Report::stampa() {
    ErroreTrappola::esegui(NomeFinestra, QStringLiteral("CRViewer1_PrintButtonClicked"), [&] {
        if (!m_documento)
            return;
        QPrinter stampante(QPrinter::HighResolution);
        stampante.setPageLayout(m_documento->impaginazione());
        stampante.setDocName(m_documento->titolo());
        bool stampa = false;
        if (g_dialogoStampa) {
            stampa = g_dialogoStampa(stampante);
        } else {
            // Printer set-up first; cancelling it still leads to the print dialog.
            QPageSetupDialog impostazione(&stampante, this);
            impostazione.exec();
            QPrintDialog dialogo(&stampante, this);
            dialogo.setMinMax(1, std::max(1, m_documentoPdf->pageCount()));
            stampa = dialogo.exec() == QDialog::Accepted;
        }
        if (!stampa)
            return;
        CursoreAttesa attesa;
        int da = 1;
        int a = 0;
        if (stampante.printRange() == QPrinter::PageRange) {
            da = stampante.fromPage();
            a = stampante.toPage();
        }
        m_documento->disegna(stampante, {}, da, a);
    });
}

void Report::esporta() {
    ErroreTrappola::esegui(NomeFinestra, QStringLiteral("CRViewer1_ExportButtonClicked"), [&] {
        if (m_pdf.isEmpty())
            return;
        QString nome = m_documento ? m_documento->titolo() : QString();
        nome.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("_"));
        if (nome.trimmed().isEmpty())
            nome = NomeFinestra;
        const QString proposto = QDir(cartellaEsportazione()).filePath(nome + ".pdf");
        QString file = g_sceltaFile
                           ? g_sceltaFile(proposto)
                           : QFileDialog::getSaveFileName(this, QStringLiteral("Esporta report"), proposto,
                                                          QStringLiteral("Documenti PDF (*.pdf)"));
        if (file.isEmpty())
            return;
        if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            file += QStringLiteral(".pdf");
        g_cartellaEsportazione = QFileInfo(file).absolutePath();
        QSaveFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(m_pdf) != m_pdf.size() || !f.commit())
            throw ErroreApplicazione(
                75, QStringLiteral("Impossibile scrivere il file %1: %2").arg(file, f.errorString()));
    });
}

void Report::closeEvent(QCloseEvent* e) {
    // Unload: the report is released and the print list emptied, whichever report was shown.
    ErroreTrappola::esegui(NomeFinestra, QStringLiteral("Form_Unload"), [] {
        QN7Form connessione;
        connessione.impostaParametri(connessioneReport());
        connessione.EseguiQuery(QStringLiteral("DELETE FROM Report_IdFatture"));
    });
    m_documento.reset();
    QWidget::closeEvent(e);
    // A LoadReport right after closing (a window that first unloads the viewer) gets a new
    // window, not this one that is about to be deleted.
    if (e->isAccepted() && s_finestra == this)
        s_finestra = nullptr;
}
