/*
 * Drives the report module against a test database. DocumentoReport::prepara fills a
 * ModelloReport's queries and template into HTML and a PDF. The Report viewer, reached through
 * Report::istanza and Report::aperta, loads a .rpt file, shows it, prints it and exports it.
 * ReportProva copies two templates from the runtime folder to where Impostazioni::percorso looks.
 * Its TearDown closes any open viewer and clears the static print-dialog and file-choice hooks, so
 * none of them leaks into the next test. The plain TEST cases check standalone pieces: the caption
 * rule, Mustache templates, band and label sections, and barcode symbology.
 */
#include "AmbienteProva.h"

#include "Box.h"
#include "DocumentoReport.h"
#include "Errori.h"
#include "Globali.h"
#include "Impostazioni.h"
#include "ModelloReport.h"
#include "Mustache.h"
#include "PosizioneFinestra.h"
#include "Report.h"
#include "TestoPdf.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPdfView>
#include <QPrinter>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Joins the text of every page, each followed by a newline, so a search can find text on any page.
QString testoPdf(QPdfDocument& pdf) {
    QString t;
    for (int p = 0; p < pdf.pageCount(); ++p)
        t += pdf.getAllText(p).text() + QLatin1Char('\n');
    return t;
}

// The text of each page of a PDF.
QStringList pagineDelPdf(const QByteArray& byte) {
    // The buffer is declared before the document, so it is destroyed after it and stays valid for
    // as long as the document reads from it.
    QBuffer buffer;
    buffer.setData(byte);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument pdf;
    pdf.load(&buffer);
    QStringList pagine;
    for (int p = 0; p < pdf.pageCount(); ++p)
        pagine << pdf.getAllText(p).text();
    return pagine;
}

// Writes the contents under the path Impostazioni resolves, making missing folders first. In a
// void helper, ASSERT_TRUE returns only from this function, so a failed open skips the write
// without ending the calling test at once.
void scriviFile(const QString& relativo, const QByteArray& contenuto) {
    const QString percorso = Impostazioni::percorso(relativo);
    QDir().mkpath(QFileInfo(percorso).absolutePath());
    QFile f(percorso);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(contenuto);
}

// Customers grouped by province, for groups, totals, date ranges and reports of many pages.
const char* const ModelloGruppi = R"(
[query]
SELECT a.IDAnagrafica, a.RagioneSociale, a.Provincia, c.Perc1, c.DataAutorizz
FROM TAB_Anagrafiche a INNER JOIN TAB_AnagClienti c ON (a.IDAnagrafica = c.IDAnagrafica)
WHERE a.Cliente = 1 AND {filtro}
ORDER BY a.Provincia, a.IDAnagrafica
[campi]
TAB_AnagClienti.DataAutorizz = c.DataAutorizz
[gruppi]
Provincia
[totali]
Somma = SUM(Perc1)
Numero = COUNT(*)
[html]
{{#gruppi}}<h2>G:{{provincia}} n={{Numero}} s={{Somma}}</h2>
{{#righe}}<p style="margin-bottom: 12px">R:{{RagioneSociale}} {{DataAutorizz}}</p>
{{/righe}}{{/gruppi}}<p>T:{{Numero}} {{Somma}} {{@Criterio}}</p>
)";

// One document per province: its customers as a linked list, head, foot and closing bands.
const char* const ModelloDocumenti = R"(
[query]
SELECT a.Provincia, COUNT(*) AS Numero, CASE WHEN 1 = 0 THEN 1 END AS Vuoto
FROM TAB_Anagrafiche a WHERE a.Cliente = 1 GROUP BY a.Provincia ORDER BY a.Provincia
[gruppi]
Provincia
[elenco Clienti: Provincia]
SELECT Provincia, RagioneSociale FROM TAB_Anagrafiche WHERE Cliente = 1 ORDER BY Provincia, IDAnagrafica
[pagina]
salto = gruppo
[stile]
.riga { font-size: 14pt; }
[testata]
<p>Testa {{Provincia}} pagina {{Pagina}} di {{Pagine}}</p>
[chiusura]
<p>Chiusura {{Provincia}} n={{Numero}}{{#Vuoto}} mai{{/Vuoto}}{{^Vuoto}} vuoto{{/Vuoto}}</p>
[piede]
<p>Piede {{Pagina}}</p>
[html]
{{#Clienti}}<table><tr><td class="riga">R:{{RagioneSociale}};<br>seconda riga di {{RagioneSociale}};</td></tr></table>
{{/Clienti}}
)";

// A long register on one document: more rows than one slice of the body holds.
const char* const ModelloLungo = R"(
[query]
SELECT IDAnagrafica, RagioneSociale FROM TAB_Anagrafiche WHERE Cliente = 1 ORDER BY IDAnagrafica
[totali]
Numero = COUNT(*)
[testata]
<p>Testa pagina {{Pagina}} di {{Pagine}}</p>
[chiusura]
<p>Fine n={{Numero}}</p>
[piede]
<p>Piede {{Pagina}}</p>
[html]
{{#righe}}
<table width="100%"><tr><td width="20%">{{IDAnagrafica}}</td><td>R:{{RagioneSociale}};<br>seconda riga di {{RagioneSociale}};</td></tr></table>
{{/righe}}
)";

// Objects of names and values, and lists of them, for the template tests.
struct Oggetto {
    // Scalar values by name. SorgenteProva reports an empty string as false.
    QHash<QString, QString> valori;
    // Named lists of child objects, which sections walk through.
    QHash<QString, QVector<Oggetto>> elenchi;
};

// Lets Mustache::Modello read an Oggetto tree. A node's p points to an Oggetto, and a list value's
// nodo.p points to the QVector it came from, so elemento can cast it back and index it.
class SorgenteProva : public Mustache::Sorgente {
public:
    // Names compare without regard to case, and values are searched before lists. A name found in
    // neither gives false.
    bool cerca(const Mustache::Nodo& n, const Mustache::Nome& nome, Mustache::Valore& v) const override {
        const Oggetto& o = *static_cast<const Oggetto*>(n.p);
        for (auto it = o.valori.cbegin(); it != o.valori.cend(); ++it)
            if (it.key().compare(nome.scritto, Qt::CaseInsensitive) == 0) {
                // Reporting an empty value as Falso is what makes {{#Vuoto}} skip and {{^Vuoto}}
                // show in the template test.
                v.tipo = it->isEmpty() ? Mustache::Valore::Tipo::Falso : Mustache::Valore::Tipo::Testo;
                v.testo = *it;
                return true;
            }
        for (auto it = o.elenchi.cbegin(); it != o.elenchi.cend(); ++it)
            if (it.key().compare(nome.scritto, Qt::CaseInsensitive) == 0) {
                v.tipo = Mustache::Valore::Tipo::Elenco;
                v.quanti = int(it->size());
                // Points into the Oggetto's own hash, so it holds only while that object is alive
                // and unchanged.
                v.nodo.p = &*it;
                return true;
            }
        return false;
    }
    Mustache::Nodo elemento(const Mustache::Valore& elenco, int i) const override {
        Mustache::Nodo n;
        // Casts nodo.p back to the list cerca stored there and returns the address of element i.
        n.p = &(*static_cast<const QVector<Oggetto>*>(elenco.nodo.p))[i];
        return n;
    }
};

class ReportProva : public ProvaDatabase {
protected:
    void SetUp() override {
        ProvaDatabase::SetUp();
        // objForm() is shared across tests, so it gets this database's parameters here, and
        // TearDown clears them.
        objForm().impostaParametri(db->parametri());
        QFile modello(QStringLiteral(QG_RUNTIME_DIR "/Rpt/Tabelle/SchedaCli.rpt"));
        ASSERT_TRUE(modello.open(QIODevice::ReadOnly)) << "the build copies the templates beside the program";
        scriviFile("Rpt/Tabelle/SchedaCli.rpt", modello.readAll());
        QFile etichette(QStringLiteral(QG_RUNTIME_DIR "/Rpt/Magazzino/MovBarCode.rpt"));
        ASSERT_TRUE(etichette.open(QIODevice::ReadOnly));
        scriviFile("Rpt/Magazzino/MovBarCode.rpt", etichette.readAll());
    }
    void TearDown() override {
        // The viewer is closed and the static hooks are reset before ProvaDatabase tears down the
        // database.
        chiudiViewer();
        Report::impostaDialogoStampa({});
        Report::impostaSceltaFilePdf({});
        objForm().impostaParametri({});
        ProvaDatabase::TearDown();
    }
    // close() alone may leave the viewer awaiting deferred deletion. Sending the posted
    // DeferredDelete events runs it, so the tests can expect Report::aperta() to be null straight
    // after.
    static void chiudiViewer() {
        if (Report* r = Report::aperta())
            r->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Inserts the customer into both tables, always with the same city. perc1 and data default to
    // null QVariants, which bind as NULL.
    void cliente(int id, const QString& nome, const QVariant& perc1 = {}, const QVariant& data = {},
                 const QString& provincia = {}) {
        form.EseguiQuery(
            "INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Citta, Provincia, Cliente, "
            "Fornitore, Agente) VALUES (:id, :n, 'Milano', :p, 1, 0, 0)",
            {{"id", id}, {"n", nome}, {"p", provincia}});
        form.EseguiQuery("INSERT INTO TAB_AnagClienti (IDAnagrafica, CodConto, Perc1, DataAutorizz) "
                         "VALUES (:id, '1.001', :p, :d)",
                         {{"id", id}, {"p", perc1}, {"d", data}});
    }
    // Adds customers with ids 2 to 4, whose names carry &, angle brackets and an apostrophe to
    // exercise HTML escaping. Only id 2 has Perc1 and a date. Id 5 is only a supplier, so the
    // customer report must leave it out.
    void clientiScheda() {
        cliente(2, "Rossi & Figli S.r.l.", 5, QDate(2024, 3, 15));
        cliente(3, "Bianchi <Forniture>");
        cliente(4, "O'Brien Ltd");
        form.EseguiQuery(
            "INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente, Fornitore, Agente) "
            "VALUES (5, 'Verdi Fornitore', 0, 1, 0)");
    }
    // The print dialog accepted with the report's page, A4, and the report printed as a PDF file.
    static void stampaInPdf(const QString& file) {
        // Stands in for the print dialog: it checks that the printer got the report's A4 page,
        // sends output to a PDF file, and returns true as if the dialog were accepted.
        Report::impostaDialogoStampa([file](QPrinter& p) {
            EXPECT_EQ(p.pageLayout().pageSize().id(), QPageSize::A4);
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(file);
            return true;
        });
        // Triggers Stampa on the open viewer, so a report must already be loaded.
        Report::aperta()->Stampa->trigger();
    }
    static ModelloReport schedaCli() {
        // Reads the copy of the template that SetUp wrote.
        return ModelloReport::carica(Impostazioni::percorso("Rpt/Tabelle/SchedaCli.rpt"));
    }
};

TEST_P(ReportProva, LaSchedaClienteSelezionaIClientiDellaFormula) {
    clientiScheda();
    const struct {
        const char* formula;
        QStringList nomi;
    } casi[] = {
        {"{TAB_Anagrafiche.IDAnagrafica}=2", {"Rossi &amp; Figli S.r.l."}},
        {"", {"Bianchi &lt;Forniture&gt;", "O&apos;Brien Ltd", "Rossi &amp; Figli S.r.l."}},
        {"{TAB_Anagrafiche.RagioneSociale}='O''Brien Ltd';", {"O&apos;Brien Ltd"}},
        // Text compares without regard to case; a quoted value is only ever a value.
        {"{TAB_Anagrafiche.RagioneSociale}='rossi & figli s.r.l.'", {"Rossi &amp; Figli S.r.l."}},
        {"{TAB_Anagrafiche.RagioneSociale}='x'' OR ''1''=''1'", {}},
        {"{TAB_Anagrafiche.IDAnagrafica}=5", {}},
    };
    // Each formula runs against the copied customer card. Its HTML must hold exactly the expected
    // names, escaped and in name order. Id 5 is a supplier, so selecting it yields no rows.
    for (const auto& c : casi) {
        SCOPED_TRACE(c.formula);
        const DocumentoReport d =
            DocumentoReport::prepara(form, schedaCli(), c.formula, {"Scheda Cliente", "", ""});
        EXPECT_EQ(d.numeroRighe(), c.nomi.size());
        for (const char* nome :
             {"Rossi &amp; Figli S.r.l.", "Bianchi &lt;Forniture&gt;", "O&apos;Brien Ltd", "Verdi Fornitore"})
            EXPECT_EQ(d.html().contains(nome), c.nomi.contains(nome)) << nome;
        // Each expected name must appear after the previous one, which checks the order of the
        // listing.
        int ultimo = -1;
        for (const QString& nome : c.nomi) { // ordered by name
            EXPECT_GT(d.html().indexOf(nome), ultimo) << nome.toStdString();
            ultimo = d.html().indexOf(nome);
        }
    }
}

TEST_P(ReportProva, LIntestazioneNominaLAziendaEIlDatabaseStaInFondo) {
    clientiScheda();
    // No company name yet: the database name heads the page.
    const DocumentoReport senzaNome =
        DocumentoReport::prepara(form, schedaCli(), "", {"Scheda Cliente", "", "Demo"});
    EXPECT_TRUE(senzaNome.html().contains("<span class=\"azienda\">Demo</span>"))
        << senzaNome.html().toStdString();
    // With the company name set, it replaces the database name in the heading, escaped. The
    // database name moves to the "sotto" paragraph after the last customer.
    form.EseguiQuery("UPDATE TAB_ParametriAzienda SET RagioneSociale = 'Ferramenta Rossi & C. S.n.c.'");
    const DocumentoReport d = DocumentoReport::prepara(form, schedaCli(), "", {"Scheda Cliente", "", "Demo"});
    const QString h = d.html();
    EXPECT_TRUE(h.contains("<span class=\"azienda\">Ferramenta Rossi &amp; C. S.n.c.</span>"))
        << h.toStdString();
    EXPECT_GT(h.indexOf("<p class=\"sotto\">Demo</p>"), h.indexOf("O&apos;Brien Ltd"));
}

TEST_P(ReportProva, IlViewerMostraLaSchedaInPdfESvuotaLaListaDiStampaAllaChiusura) {
    clientiScheda();
    Report* r = Report::istanza();
    // Paths are written with backslashes. The last argument is extra text that the PDF must show
    // unescaped.
    r->LoadReport("\\Rpt\\Tabelle\\SchedaCli.rpt", "Scheda Cliente", "{TAB_Anagrafiche.IDAnagrafica}=2",
                  "Cliente: L'Ape & Co ");
    EXPECT_TRUE(r->isVisible());
    // The viewer is not modal, so the calling window stays usable.
    EXPECT_FALSE(r->isModal());
    EXPECT_EQ(r->windowTitle(), "Scheda Cliente");
    ASSERT_NE(r->documento(), nullptr);
    EXPECT_EQ(r->documento()->titolo(), "Scheda Cliente");
    EXPECT_EQ(r->documento()->numeroRighe(), 1);
    ASSERT_EQ(r->documentoPdf()->status(), QPdfDocument::Status::Ready);
    EXPECT_EQ(r->documentoPdf()->pageCount(), 1);
    const QString testo = testoPdf(*r->documentoPdf());
    EXPECT_TRUE(testo.contains("Rossi & Figli S.r.l.")) << testo.toStdString();
    EXPECT_TRUE(testo.contains("Cliente: L'Ape & Co")) << testo.toStdString();
    EXPECT_TRUE(testo.contains(objForm().NomeDB)) << testo.toStdString();
    EXPECT_TRUE(testo.contains("Milano"));
    EXPECT_TRUE(testo.contains("15/03/2024"));
    EXPECT_TRUE(testo.contains("5,00")); // a decimal column, whatever type the engine gives a whole value
    // The formula kept only id 2, so the other customers must be absent.
    EXPECT_FALSE(testo.contains("O'Brien"));

    // A second report replaces the first in the same window, with its caption.
    r->LoadReport("\\Rpt\\Tabelle\\SchedaCli.rpt", "Stampa Scheda Cliente",
                  "{TAB_Anagrafiche.IDAnagrafica}=4", "");
    // While the window is open, istanza() returns the same one.
    EXPECT_EQ(Report::istanza(), r);
    EXPECT_EQ(r->windowTitle(), "Stampa Scheda Cliente");
    // The window title follows the caption passed in, while the document keeps its template's
    // title.
    EXPECT_EQ(r->documento()->titolo(), "Scheda Cliente");
    EXPECT_TRUE(testoPdf(*r->documentoPdf()).contains("O'Brien Ltd"));

    // A window that first unloads the viewer and then opens a report gets a new viewer.
    r->close();
    Report::istanza()->LoadReport("\\Rpt\\Tabelle\\SchedaCli.rpt", "Scheda Cliente", "", "");
    // Flushing the closed viewer's deferred deletion must not remove the newly loaded one, which
    // must show all three customers.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(Report::aperta(), nullptr);
    EXPECT_TRUE(Report::aperta()->isVisible());
    EXPECT_EQ(Report::aperta()->documento()->numeroRighe(), 3);

    // Rows in Report_IdFatture form the pending print list. Closing the viewer must empty the
    // table.
    objForm().EseguiQuery("INSERT INTO Report_IdFatture (IDDoc) VALUES (7)");
    objForm().EseguiQuery("INSERT INTO Report_IdFatture (IDDoc) VALUES (8)");
    chiudiViewer();
    EXPECT_EQ(Report::aperta(), nullptr);
    EXPECT_EQ(objForm().GetValore("SELECT COUNT(*) AS N FROM Report_IdFatture", "N").toInt(), 0);
}

// The viewer opens within the screen's usable area (on a 1366x768 screen, and on the test's own),
// so its bottom with the page buttons shows; the size the user gives it comes back next time.
TEST_P(ReportProva, IlViewerSiApreNelloSchermoERicordaLaSuaMisura) {
    clientiScheda();
    // The usable area of a 1366x768 screen under a task bar, less the window frame.
    const QRect area(8, 32, 1366 - 16, 728 - 40);
    // The area is 1350x688 at (8,32), that is 1366 less two 8-pixel sides and 728 less 32 on top
    // and 8 below. The default geometry must fit inside it and be at least 800 wide.
    const QRect r = PosizioneFinestra::geometriaPredefinita(Report::istanza(), area, QRect(0, 0, 1366, 728));
    EXPECT_TRUE(area.contains(r)) << r.width() << "x" << r.height();
    EXPECT_GE(r.width(), 800) << "a page's width still reads";

    Report::istanza()->LoadReport("\\Rpt\\Tabelle\\SchedaCli.rpt", "Scheda Cliente", "", "");
    Report* viewer = Report::aperta();
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(viewer->isVisible());
    const QRect schermo = viewer->screen()->availableGeometry();
    // On the real screen, the opened viewer must also fit in the available area.
    EXPECT_TRUE(schermo.contains(viewer->geometry())) << viewer->width() << "x" << viewer->height();

    // A size set by hand must be restored on the next open. Active/Finestre.ini is removed at the
    // end so later tests start from the default size.
    viewer->setGeometry(20, 40, 700, 500);
    const QSize scelta = viewer->size();
    chiudiViewer();
    Report::istanza()->LoadReport("\\Rpt\\Tabelle\\SchedaCli.rpt", "Scheda Cliente", "", "");
    ASSERT_NE(Report::aperta(), nullptr);
    EXPECT_EQ(Report::aperta()->size(), scelta);
    chiudiViewer();
    QFile::remove(Impostazioni::percorso("Active/Finestre.ini"));
}

// Placed by its frame: with a title bar and borders, the whole frame lies within the screen's
// available area, whether the viewer opens at its own size or where the user left it, partly
// off the screen.
TEST_P(ReportProva, LaCorniceDelViewerStaNelloSchermo) {
    clientiScheda();
    // Removing the saved geometry first makes the viewer open at its default size.
    QFile::remove(Impostazioni::percorso("Active/Finestre.ini"));
    const QMargins cornice(4, 27, 4, 6);
    // The frame is 4 pixels on each side, 27 on top and 6 at the bottom. The scope guard resets it
    // with nullopt even when an ASSERT ends the test early.
    PosizioneFinestra::impostaCornice(cornice);
    auto ripristina = qScopeGuard([] { PosizioneFinestra::impostaCornice(std::nullopt); });
    Report::istanza()->LoadReport("\\Rpt\\Tabelle\\SchedaCli.rpt", "Scheda Cliente", "", "");
    Report* viewer = Report::aperta();
    ASSERT_NE(viewer, nullptr);
    const QRect schermo = viewer->screen()->availableGeometry();
    EXPECT_TRUE(schermo.contains(viewer->geometry().marginsAdded(cornice))) << viewer->height();
    // The client area gets the whole available height less 33 pixels of frame.
    EXPECT_EQ(viewer->height(), schermo.height() - cornice.top() - cornice.bottom())
        << "as tall as there is room";

    // Placed 100 pixels above the bottom with a height of 400, the window would run off the
    // screen. On reopening it must keep its size and move so the whole frame fits.
    viewer->setGeometry(schermo.left() + 40, schermo.bottom() - 100, 500, 400);
    chiudiViewer();
    Report::istanza()->LoadReport("\\Rpt\\Tabelle\\SchedaCli.rpt", "Scheda Cliente", "", "");
    viewer = Report::aperta();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->size(), QSize(500, 400));
    EXPECT_TRUE(schermo.contains(viewer->geometry().marginsAdded(cornice))) << viewer->y();
    chiudiViewer();
    QFile::remove(Impostazioni::percorso("Active/Finestre.ini"));
}

// Escape closes the viewer, as it closes the look-up lists, and the print list goes with it.
TEST_P(ReportProva, EscChiudeIlViewer) {
    clientiScheda();
    Report::istanza()->LoadReport("\\Rpt\\Tabelle\\SchedaCli.rpt", "Scheda Cliente", "", "");
    Report* viewer = Report::aperta();
    ASSERT_NE(viewer, nullptr);
    // Waits until the window is active, so the key press reaches it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(viewer));
    objForm().EseguiQuery("INSERT INTO Report_IdFatture (IDDoc) VALUES (7)");
    QWidget* focus = QApplication::focusWidget();
    // With no widget focused, the key goes to the viewer's CRViewer1 instead.
    if (!focus)
        focus = viewer->CRViewer1;
    QTest::keyClick(focus, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Report::aperta(), nullptr);
    EXPECT_EQ(objForm().GetValore("SELECT COUNT(*) AS N FROM Report_IdFatture", "N").toInt(), 0);
}

// "Esporta" opens the file dialog in the user's documents folder (made when the desktop has none
// yet), then in the folder chosen last, as long as it exists.
TEST_P(ReportProva, EsportaApreLaCartellaDeiDocumentiOLUltimaUsata) {
    clientiScheda();
    QTemporaryDir casa;
    const QByteArray home = qgetenv("HOME");
    const QByteArray configurazione = qgetenv("XDG_CONFIG_HOME");
    // HOME points to an empty temporary folder and XDG_CONFIG_HOME is unset, so the documents
    // folder is looked up under it. The guard restores HOME, and restores XDG_CONFIG_HOME only if
    // it was non-empty.
    qputenv("HOME", casa.path().toLocal8Bit());
    qunsetenv("XDG_CONFIG_HOME");
    auto ripristina = qScopeGuard([&] {
        qputenv("HOME", home);
        if (!configurazione.isEmpty())
            qputenv("XDG_CONFIG_HOME", configurazione);
    });
    Report::istanza()->LoadReport("\\Rpt\\Tabelle\\SchedaCli.rpt", "Scheda Cliente", "", "");
    Report* r = Report::aperta();
    ASSERT_NE(r, nullptr);
    QStringList proposti;
    QString scelta;
    // Replaces the save dialog: it records the proposed path and returns scelta, where an empty
    // string acts as a cancelled dialog.
    Report::impostaSceltaFilePdf([&](const QString& p) {
        proposti << p;
        return scelta;
    });
    auto cartella = std::make_unique<QTemporaryDir>();
    scelta = cartella->filePath("scheda.pdf");
    // First export: the proposal is Documents plus the caption as file name, and that folder must
    // be created. The file must land at the chosen path.
    r->Esporta->trigger();
    const QString documenti = casa.filePath("Documents");
    ASSERT_EQ(proposti.size(), 1);
    EXPECT_EQ(proposti[0], documenti + "/Scheda Cliente.pdf");
    EXPECT_TRUE(QFileInfo(documenti).isDir());
    EXPECT_TRUE(QFile::exists(cartella->filePath("scheda.pdf")));

    // Cancelling still records the proposal, which now uses the folder chosen before.
    scelta.clear();
    r->Esporta->trigger();
    ASSERT_EQ(proposti.size(), 2);
    EXPECT_EQ(proposti[1], cartella->filePath("Scheda Cliente.pdf"));

    // Deleting that folder makes the next proposal fall back to Documents.
    cartella.reset();
    r->Esporta->trigger();
    ASSERT_EQ(proposti.size(), 3);
    EXPECT_EQ(proposti[2], documenti + "/Scheda Cliente.pdf");
}

TEST(Report, IlTitoloELaCaptionSenzaStampa) {
    EXPECT_EQ(Report::titoloDa("Scheda Cliente"), "Scheda Cliente");
    EXPECT_EQ(Report::titoloDa("Stampa Fatture"), "Fatture");
    EXPECT_EQ(Report::titoloDa("Stampa differita DDT a Cliente"), "differita DDT a Cliente");
    // Only a leading "Stampa " with a capital S is dropped.
    EXPECT_EQ(Report::titoloDa("stampa Fatture"), "stampa Fatture");
}

TEST_P(ReportProva, ModelloAssenteOFormulaRifiutataMostranoLErroreENonApronoNulla) {
    clientiScheda();
    const struct {
        const char* file;
        const char* formula;
        const char* errore;
    } casi[] = {
        {"\\Rpt\\Tabelle\\Inesistente.rpt", "", "Error 20507 (Impossibile aprire il report "},
        {"\\Rpt\\Tabelle\\SchedaCli.rpt", "{TAB_Anagrafiche.IDAnagrafica}=2 OR 1=1",
         "Error 20515 (Formula di selezione non valida: atteso AND oppure la fine della formula"},
        {"\\Rpt\\Tabelle\\SchedaCli.rpt", "{TAB_AnagClienti.CodConto}='1.001'",
         "Error 20515 (Formula di selezione non valida: il campo {TAB_AnagClienti.CodConto} non è tra "
         "quelli"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.formula);
        // Collects the message requests the code makes, so the test reads them and no dialog
        // appears.
        RisposteProva risposte;
        Report::istanza()->LoadReport(c.file, "Scheda Cliente", c.formula, "");
        ASSERT_EQ(risposte.richieste.size(), 1);
        EXPECT_EQ(risposte.richieste[0].tipo, Messaggi::Tipo::Box);
        EXPECT_EQ(risposte.richieste[0].titolo, "Report");
        EXPECT_EQ(risposte.richieste[0].intestazione, "Si è verificato il seguente errore:");
        EXPECT_TRUE(risposte.richieste[0].testo.startsWith(QString::fromUtf8(c.errore)))
            << risposte.richieste[0].testo.toStdString();
        EXPECT_TRUE(risposte.richieste[0].testo.endsWith("in procedure LoadReport line: 0 of Form Report"));
        // On failure nothing is shown, no document is kept and no override cursor remains.
        EXPECT_FALSE(Report::istanza()->isVisible());
        EXPECT_EQ(Report::istanza()->documento(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_P(ReportProva, StampaEdEsportazioneInPdf) {
    clientiScheda();
    Report* r = Report::istanza();
    r->LoadReport("\\Rpt\\Tabelle\\SchedaCli.rpt", "Scheda Cliente", "{TAB_Anagrafiche.IDAnagrafica}=2", "");
    QTemporaryDir cartella;

    // Cancelling the print dialog prints nothing.
    int dialoghi = 0;
    // Returning false stands for a cancelled dialog. The printer is set up, but no file may be
    // written.
    Report::impostaDialogoStampa([&](QPrinter& p) {
        ++dialoghi;
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(cartella.filePath("annullata.pdf"));
        return false;
    });
    r->Stampa->trigger();
    EXPECT_EQ(dialoghi, 1);
    EXPECT_FALSE(QFile::exists(cartella.filePath("annullata.pdf")));

    stampaInPdf(cartella.filePath("stampata.pdf"));
    QPdfDocument stampata;
    ASSERT_EQ(stampata.load(cartella.filePath("stampata.pdf")), QPdfDocument::Error::None);
    EXPECT_TRUE(testoPdf(stampata).contains("Rossi & Figli S.r.l."));

    QString proposto;
    Report::impostaSceltaFilePdf([&](const QString& p) {
        proposto = p;
        // The returned name has no extension. The file is expected at scheda.pdf, equal byte for
        // byte to the viewer's pdf().
        return cartella.filePath("scheda");
    });
    r->Esporta->trigger();
    EXPECT_TRUE(proposto.endsWith("/Scheda Cliente.pdf")) << proposto.toStdString();
    QFile salvato(cartella.filePath("scheda.pdf"));
    ASSERT_TRUE(salvato.open(QIODevice::ReadOnly));
    EXPECT_EQ(salvato.readAll(), r->pdf());

    Report::impostaSceltaFilePdf([&](const QString&) { return QString(); });
    r->Esporta->trigger(); // cancelled: nothing happens, no message
}

TEST_P(ReportProva, GruppiETotaliDelDatabaseEUnIntervalloDiDate) {
    // Customer i gets Perc1 1.25, the date i-1 days after the year's first day, and the province
    // given by i modulo 3: 0 is MI, 1 is RM, 2 is TO.
    for (int i = 1; i <= 120; ++i)
        cliente(i, QStringLiteral("Cliente %1").arg(i, 3, 10, QLatin1Char('0')), 1.25,
                QDate(2024, 1, 1).addDays(i - 1), QStringList{"MI", "RM", "TO"}.at(i % 3));
    scriviFile("Rpt/Prove/Gruppi.rpt", ModelloGruppi);
    const ModelloReport m = ModelloReport::carica(Impostazioni::percorso("Rpt/Prove/Gruppi.rpt"));

    // February 2024: customers 32 to 60.
    const DocumentoReport d = DocumentoReport::prepara(
        form, m, "{TAB_AnagClienti.DataAutorizz}>=#2/1/2024# AND {TAB_AnagClienti.DataAutorizz}<=#2/29/2024#",
        {"Gruppi", "Febbraio", ""});
    EXPECT_EQ(d.numeroRighe(), 29);
    const QString h = d.html();
    EXPECT_TRUE(h.contains("G:MI n=10 s=12,50")) << h.toStdString(); // 33, 36, ..., 60
    EXPECT_TRUE(h.contains("G:RM n=9 s=11,25"));                     // 34, 37, ..., 58
    EXPECT_TRUE(h.contains("G:TO n=10 s=12,50"));                    // 32, 35, ..., 59
    // The total row reads 29 customers, 29 × 1.25 = 36.25 with a decimal comma, then the criterion
    // text passed to prepara.
    EXPECT_TRUE(h.contains("T:29 36,25 Febbraio"));
    EXPECT_TRUE(h.contains("R:Cliente 032 01/02/2024"));
    EXPECT_TRUE(h.contains("R:Cliente 060 29/02/2024"));
    EXPECT_FALSE(h.contains("Cliente 031"));
    EXPECT_FALSE(h.contains("Cliente 061"));
    EXPECT_LT(h.indexOf("G:MI"), h.indexOf("R:Cliente 033"));
    EXPECT_LT(h.indexOf("R:Cliente 060"), h.indexOf("G:RM"));

    // The whole list runs over several pages, with the progress shown while it is produced.
    Report* r = Report::istanza();
    QList<int> avanzamento;
    // Records every progress value. The last must equal the page count, and the bar must be hidden
    // once loading ends.
    QObject::connect(r->Avanzamento, &QProgressBar::valueChanged, [&](int v) { avanzamento << v; });
    r->LoadReport("\\Rpt\\Prove\\Gruppi.rpt", "Stampa Gruppi", "", "");
    ASSERT_EQ(r->documento()->numeroRighe(), 120);
    const int pagine = r->documentoPdf()->pageCount();
    EXPECT_GT(pagine, 1);
    ASSERT_FALSE(avanzamento.isEmpty());
    EXPECT_EQ(avanzamento.last(), pagine);
    EXPECT_TRUE(r->Avanzamento->isHidden());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    const QString testo = testoPdf(*r->documentoPdf());
    EXPECT_TRUE(testo.contains("Cliente 001"));
    EXPECT_TRUE(testo.contains("Cliente 120"));
    // 120 × 1.25 = 150, again with a decimal comma.
    EXPECT_TRUE(testo.contains("T:120 150,00"));
}

TEST_P(ReportProva, UnDocumentoPerGruppoConTestataPiedeEChiusuraSullUltimaPagina) {
    for (int i = 1; i <= 90; ++i)
        cliente(i, QStringLiteral("Cliente %1").arg(i, 3, 10, QLatin1Char('0')), {}, {},
                QStringList{"MI", "RM", "TO"}.at(i % 3));
    // daTesto builds the template from a string without a file. aBande tells that it uses band
    // sections.
    const ModelloReport m = ModelloReport::daTesto(ModelloDocumenti, "Documenti.rpt");
    ASSERT_TRUE(m.aBande());
    const DocumentoReport d = DocumentoReport::prepara(form, m, "", {"Documenti", "", ""});
    const QStringList pagine = pagineDelPdf(d.pdf());

    // Each province starts a new page and counts its own pages; the closing band once, on the
    // last; every customer whole on one page.
    int p = 0;
    for (const QString provincia : {"MI", "RM", "TO"}) {
        SCOPED_TRACE(provincia.toStdString());
        ASSERT_LT(p, pagine.size());
        // Reads n, this province's page total, from its first page. Each of its pages must show
        // that n, its own number counted from 1 and a foot with that number.
        const QRegularExpression testa("Testa " + provincia + " pagina 1 di (\\d+)");
        const auto t = testa.match(pagine[p]);
        ASSERT_TRUE(t.hasMatch()) << pagine[p].toStdString();
        const int n = t.captured(1).toInt();
        EXPECT_GT(n, 1);
        for (int i = 0; i < n; ++i) {
            ASSERT_LT(p + i, pagine.size());
            const QString& testo = pagine[p + i];
            EXPECT_TRUE(testo.contains(QString("Testa %1 pagina %2 di %3").arg(provincia).arg(i + 1).arg(n)));
            EXPECT_TRUE(testo.contains(QString("Piede %1").arg(i + 1)));
            // Each province has 30 of the 90 customers. Vuoto comes from CASE WHEN 1 = 0, so it is
            // always NULL and only the inverted section renders.
            EXPECT_EQ(testo.contains("Chiusura " + provincia + " n=30 vuoto"), i == n - 1);
            EXPECT_FALSE(testo.contains("mai"));
        }
        p += n;
    }
    // The provinces' pages must add up to the whole PDF.
    EXPECT_EQ(p, pagine.size());
    for (int i = 1; i <= 90; ++i) {
        const QString nome = QStringLiteral("Cliente %1").arg(i, 3, 10, QLatin1Char('0'));
        int dove = 0;
        // Both lines of a customer must be on the first page that shows it, so no table is split
        // between pages.
        while (dove < pagine.size() && !pagine[dove].contains("R:" + nome + ";"))
            ++dove;
        ASSERT_LT(dove, pagine.size()) << nome.toStdString();
        EXPECT_TRUE(pagine[dove].contains("seconda riga di " + nome + ";")) << nome.toStdString();
    }
}

TEST_P(ReportProva, UnCorpoLungoVaSuMoltePagineSenzaRipetereNeSpezzareLeRighe) {
    // A recursive CTE inserts 900 customers with ids 1001 to 1900.
    form.EseguiQuery(
        "INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente, Fornitore, Agente) "
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 900) "
        "SELECT 1000 + i, 'Cliente ' || CAST(1000 + i AS VARCHAR(10)), 1, 0, 0 FROM n");
    // The same rows, each after a long comment: past what a report keeps laid out between
    // measuring and painting, so each page is laid out on its own when painted.
    const QString lungo = QString::fromUtf8(ModelloLungo);
    // 1200 characters of comment per row. Over 900 rows that adds more than a million characters
    // of HTML, as the size check below requires.
    const QString commento = "<!-- " + QString(1200, QLatin1Char('x')) + " -->\n";
    const QString conCommenti = QString(lungo).replace("{{#righe}}\n", "{{#righe}}\n" + commento);
    QVector<QStringList> stampe;
    for (const QString& testo : {lungo, conCommenti}) {
        const ModelloReport m = ModelloReport::daTesto(testo, "Lungo.rpt");
        const DocumentoReport d = DocumentoReport::prepara(form, m, "", {"Lungo", "", ""});
        ASSERT_GT(d.html().size(), testo == lungo ? 100000 : 1000000) << "the body runs over several slices";
        stampe << pagineDelPdf(d.pdf());
    }
    // Both HTML forms must print identical pages.
    EXPECT_EQ(stampe[1], stampe[0]) << "the same pages, whether kept laid out or laid out page by page";
    const QStringList& pagine = stampe[0];
    const int n = pagine.size();
    ASSERT_GT(n, 10);
    for (int p = 0; p < n; ++p) {
        EXPECT_TRUE(pagine[p].contains(QString("Testa pagina %1 di %2").arg(p + 1).arg(n)));
        EXPECT_TRUE(pagine[p].contains(QString("Piede %1").arg(p + 1)));
        // The closing band with the count of 900 must appear only on the last page.
        EXPECT_EQ(pagine[p].contains("Fine n=900"), p == n - 1);
    }
    // Every row once, whole, in order: the table a slice ends with shows only on the next one.
    int pagina = 0;
    for (int i = 1001; i <= 1900; ++i) {
        const QString riga = QString("R:Cliente %1;").arg(i);
        // Each row is searched from the page where the previous one was found, which checks the
        // order. It must then appear once there and on no later page.
        while (pagina < n && !pagine[pagina].contains(riga))
            ++pagina;
        ASSERT_LT(pagina, n) << riga.toStdString();
        EXPECT_EQ(pagine[pagina].count(riga), 1) << riga.toStdString();
        EXPECT_TRUE(pagine[pagina].contains(QString("seconda riga di Cliente %1;").arg(i)));
        for (int altra = pagina + 1; altra < n; ++altra)
            EXPECT_FALSE(pagine[altra].contains(riga)) << riga.toStdString();
    }
}

TEST(Report, IModelliSiRiempionoComeLeLibrerieMustache) {
    Oggetto radice;
    radice.valori = {
        {"Titolo", "Elenco"}, {"Nome", "a<b & \"c\" 'd'"}, {"Vuoto", ""}, {"Linee", "uno\r\ndue\nx\rtre"}};
    Oggetto a, b;
    a.valori = {{"Nome", "A"}, {"Codice", "1"}};
    b.valori = {{"Nome", "B"}, {"Codice", ""}};
    radice.elenchi = {{"righe", {a, b}}, {"nessuna", {}}};
    const struct {
        const char* modello;
        const char* atteso;
    } casi[] = {
        // A line holding only section tags and blanks is left out.
        {"{{#righe}}\n  <p>{{Nome}}</p>\n{{/righe}}\nfine", "  <p>A</p>\n  <p>B</p>\nfine"},
        {"{{Nome}}|{{{Nome}}}|{{& Nome}}",
         "a&lt;b &amp; &quot;c&quot; &apos;d&apos;|a<b & \"c\" 'd'|a<b & \"c\" 'd'"},
        // Escaped, a CR LF is one line break, as LF alone; a lone CR and the raw value stay as written.
        {"{{Linee}}|{{{Linee}}}", "uno\ndue\nx\rtre|uno\r\ndue\nx\rtre"},
        // An empty value and an empty list are false; names without regard to case; a section
        // looks outwards for what its element lacks.
        {"{{#Vuoto}}mai{{/Vuoto}}{{^VUOTO}}vuoto{{/VUOTO}}{{^nessuna}} nessuna{{/nessuna}}", "vuoto nessuna"},
        {"{{#righe}}{{titolo}}:{{NOME}}{{#Codice}}={{.}}{{/Codice}}{{^Codice}}-{{/Codice}} {{/righe}}",
         "Elenco:A=1 Elenco:B- "},
        {"{{! nota }}{{Manca}}{{#Manca}}x{{/Manca}}{{=<% %>=}}<% Titolo %>", "Elenco"},
    };
    const SorgenteProva sorgente;
    Mustache::Nodo nodo;
    // The root node points to radice, which SorgenteProva casts back.
    nodo.p = &radice;
    // The last case covers a comment tag, a missing name that renders nothing, and a change of
    // delimiters from {{ }} to <% %>.
    for (const auto& c : casi) {
        SCOPED_TRACE(c.modello);
        const Mustache::Modello m(QString::fromUtf8(c.modello));
        ASSERT_TRUE(m.valido()) << m.errore().toStdString();
        EXPECT_EQ(m.rendi(sorgente, nodo), QString::fromUtf8(c.atteso));
    }
    // An unclosed section, a close without an open, mismatched names and an unclosed tag must each
    // make the template invalid.
    for (const char* errato : {"{{#a}}x", "x{{/a}}", "{{#a}}{{/b}}", "{{Nome"})
        EXPECT_FALSE(Mustache::Modello(QString::fromUtf8(errato)).valido()) << errato;
}

TEST(Report, LeSezioniDiUnModelloConBandeSonoControllate) {
    const struct {
        const char* testo;
        const char* errore;
    } casi[] = {
        {"[query]\nSELECT 1 AS A\n[pagina]\nsalto = gruppo\n[html]\n", "richiede la sezione [gruppi]"},
        {"[query]\nSELECT 1 AS A\n[elenco X: A]\n[html]\n", "manca la sezione [elenco X]"},
        {"[query]\nSELECT 1 AS A\n[elenco X: A]\nSELECT 1 AS A\n[elenco x: A]\nSELECT 2 AS A\n[html]\n",
         "l'elenco x compare due volte"},
        {"[query]\nSELECT 1 AS A\n[elenco X: A]\nSELECT 1; SELECT 2\n[html]\n", "una sola istruzione"},
        {"[query]\nSELECT 1 AS A\n[query R]\nSELECT 1\n[query r]\nSELECT 2\n[html]\n", "la query r compare due volte"},
        {"[query]\nSELECT 1 AS A\n[query R]\n[html]\n", "manca la sezione [query R]"},
    };
    // Each text must be refused with the fault named: a page break by group without [gruppi], an
    // elenco without its query, names repeated regardless of case, two statements, or an empty
    // named query.
    for (const auto& c : casi) {
        SCOPED_TRACE(c.testo);
        try {
            ModelloReport::daTesto(c.testo, "Prova.rpt");
            ADD_FAILURE() << "accepted";
        } catch (const ErroreApplicazione& e) {
            EXPECT_TRUE(e.testo().contains(QString::fromUtf8(c.errore))) << e.testo().toStdString();
        }
    }
    // A band keeps its lines as written, "#" included.
    const ModelloReport m = ModelloReport::daTesto(
        "[query]\nSELECT 1 AS A\n[testata]\n<p style=\"color: #555\">x</p>\n# resta\n[html]\n", "Prova.rpt");
    EXPECT_TRUE(m.testata.contains("#555"));
    EXPECT_TRUE(m.testata.contains("# resta"));
}

// 31 positions of the standard sheet: 2 skipped, then items with an EAN-13, a Code 128 barcode or
// none, in turn; the 7 after the 31st stay blank on the second page.
TEST_P(ReportProva, IlFoglioDiEtichetteRiempieLePosizioniInOrdineSuPiuPagine) {
    // Position modulo 3 picks the barcode: 0 gives a 13-digit EAN-13 code, 1 a text code for Code
    // 128, and 2 none.
    const auto barcode = [](int posizione) {
        switch (posizione % 3) {
        case 0:
            return QStringLiteral("8001234567897");
        case 1:
            return QStringLiteral("ART-%1/b").arg(posizione);
        default:
            return QString();
        }
    };
    const auto codice = [](int posizione) {
        return QStringLiteral("ART%1").arg(posizione, 2, 10, QLatin1Char('0'));
    };
    for (int posizione = 1; posizione <= 31; ++posizione) {
        // Positions 1 and 2 get an empty code and barcode, which makes them the skipped blanks.
        // Only the others get an article.
        const bool vuota = posizione <= 2;
        form.EseguiQuery("INSERT INTO Report_MovBarCode (Posizione, CodArt0, textcode0) VALUES (:p, :c, :b)",
                         {{"p", posizione},
                          {"c", vuota ? "" : codice(posizione)},
                          {"b", vuota ? "" : barcode(posizione)}});
        if (!vuota)
            form.EseguiQuery(
                "INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione) VALUES (:c, 1, :d)",
                {{"c", codice(posizione)}, {"d", QStringLiteral("Vite n. %1 zincata").arg(posizione)}});
    }
    Report* r = Report::istanza();
    r->LoadReport("\\Rpt\\Magazzino\\MovBarCode.rpt", "Etichette", "", "");
    ASSERT_NE(r->documento(), nullptr);
    EXPECT_EQ(r->documento()->numeroRighe(), 31);
    EXPECT_EQ(r->documento()->impaginazione().pageSize().id(), QPageSize::A4);

    const FoglioEtichette::Formato formato =
        *ModelloReport::carica(Impostazioni::percorso("Rpt/Magazzino/MovBarCode.rpt")).etichette;
    // 24 labels per page, so positions 25 to 31 land on page two and the rest of that page stays
    // blank.
    ASSERT_EQ(formato.perPagina(), 24);
    const TestoPdf pdf(r->pdf());
    ASSERT_EQ(pdf.pagine(), 2);
    for (int pagina = 1; pagina <= 2; ++pagina) {
        const QStringList celle = pdf.etichette(formato, pagina);
        for (int posto = 0; posto < 24; ++posto) {
            // For page 2, slot 0, the position is (2-1)×24 + 0 + 1 = 25.
            const int posizione = (pagina - 1) * 24 + posto + 1;
            SCOPED_TRACE(posizione);
            QString attesa;
            // The expected cell text is the code, then the description, then the barcode text when
            // there is one.
            if (posizione > 2 && posizione <= 31) {
                attesa = codice(posizione) + QStringLiteral(" Vite n. %1 zincata").arg(posizione);
                if (!barcode(posizione).isEmpty())
                    attesa += " " + barcode(posizione);
            }
            EXPECT_EQ(celle.value(posto), attesa);
        }
    }

    // The viewer prints the same sheet on the sheet's page, and saves it.
    QTemporaryDir cartella;
    stampaInPdf(cartella.filePath("stampata.pdf"));
    QFile stampata(cartella.filePath("stampata.pdf"));
    ASSERT_TRUE(stampata.open(QIODevice::ReadOnly));
    const TestoPdf carta(stampata.readAll());
    EXPECT_EQ(carta.pagine(), 2);
    // Position 25 is first on page two. 25 modulo 3 is 1, so it carries the text barcode.
    EXPECT_EQ(carta.etichette(formato, 2).value(0), "ART25 Vite n. 25 zincata ART-25/b");
    Report::impostaSceltaFilePdf([&](const QString&) { return cartella.filePath("etichette.pdf"); });
    r->Esporta->trigger();
    QFile salvato(cartella.filePath("etichette.pdf"));
    ASSERT_TRUE(salvato.open(QIODevice::ReadOnly));
    EXPECT_EQ(salvato.readAll(), r->pdf());
}

TEST(Report, IlCodiceABarreEUnEan13SoloConLaCifraDiControlloGiusta) {
    using S = FoglioEtichette::Simbologia;
    // Digits weighted alternately 1 and 3: for 800123456789 they sum to 103, so the check digit is
    // 7. A final 0 fails, so that string falls to Code 128, like any other non-empty text. An
    // empty string gets Nessuna.
    const struct {
        const char* codice;
        S simbologia;
    } casi[] = {
        {"8001234567897", S::Ean13},
        {"4006381333931", S::Ean13},
        {"0000000000000", S::Ean13},   // check digit 0
        {"8001234567890", S::Code128}, // wrong check digit
        {"800123456789", S::Code128},  // 12 digits
        {"80012345678970", S::Code128},
        {"800123456789A", S::Code128},
        {"８００１２３４５６７８９７", S::Code128}, // full-width digits are not digits of a barcode
        {"ART-1", S::Code128},
        {"", S::Nessuna},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.codice);
        EXPECT_EQ(FoglioEtichette::simbologia(QString::fromUtf8(c.codice)), c.simbologia);
    }
}

TEST(Report, LaSezioneEtichetteDescriveUnFoglioCheStaNellaPagina) {
    // The smallest template with labels: a query plus the codice setting. Each case appends
    // further settings.
    const QString base = QStringLiteral("[query]\nSELECT 1 AS A\n[etichette]\ncodice = A\n");
    const struct {
        const char* righe;
        const char* errore; // "" = accepted
    } casi[] = {
        {"", ""},
        {"pagina = 100 x 80\ncolonne = 2\nrighe = 2\nlarghezza = 50\naltezza = 40\nmargine superiore = 0",
         ""},
        {"colonne = 4", "le etichette escono dalla pagina"},
        {"margine sinistro = 1", "le etichette escono dalla pagina"},
        {"colonne = 0", "valore non valido \"colonne = 0\""},
        {"righe = 2.5", "valore non valido \"righe = 2.5\""},
        {"larghezza = tanta", "valore non valido"},
        {"pagina = A9", "valore non valido \"pagina = A9\""},
        {"colori = 2", "impostazione delle etichette sconosciuta \"colori\""},
    };
    // An empty errore means the text must be accepted with etichette set. With pagina 100 x 80,
    // two 50-wide columns fill the width exactly, and two 40-high rows fill the height with no top
    // margin.
    for (const auto& c : casi) {
        SCOPED_TRACE(c.righe);
        try {
            const ModelloReport m =
                ModelloReport::daTesto(base + QString::fromUtf8(c.righe) + "\n", "Prova.rpt");
            EXPECT_STREQ(c.errore, "");
            ASSERT_TRUE(m.etichette.has_value());
        } catch (const ErroreApplicazione& e) {
            EXPECT_NE(QString::fromUtf8(c.errore), "");
            EXPECT_TRUE(e.testo().contains(QString::fromUtf8(c.errore))) << e.testo().toStdString();
        }
    }
    // The code's column is what tells a label from a blank position.
    EXPECT_THROW(ModelloReport::daTesto("[query]\nSELECT 1 AS A\n[etichette]\ncolonne = 3\n", "Prova.rpt"),
                 ErroreApplicazione);
}

// Instantiates the ReportProva tests with the parameters MOTORI_PROVA supplies.
MOTORI_PROVA(ReportProva);

} // namespace
