/*
 * Tests for the turnover and agents print windows, the formulas behind them and their report
 * templates, run against a small sales and purchases database. The Analisi fixture seeds parties,
 * agents, items, documents and agent footers, then each test builds a window, fills its boxes and
 * "presses" toolbar tools: 6 prints and opens a report, 26 exports a workbook. Checks then read
 * the window's last print request (file, title, formula, criterion), the open report's row count
 * and HTML, recorded messages, or the exported sheet rows decoded by righeFoglio through the
 * external unzip tool. Plain tests cover the default date range and the formula builders on their
 * own, and a last test renders every template to PDF.
 */
#include "ProvaFinestre.h"

#include "ActiveBar.h"
#include "CasellaData.h"
#include "DocumentoReport.h"
#include "FatturatoCliente.h"
#include "FormuleAnalisi.h"
#include "Globali.h"
#include "Report.h"
#include "SituazioneAgenti.h"

#include <QBuffer>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// The rows of the first sheet of an exported workbook, each cell as text in its column (shared
// strings resolved, numbers as written, an empty cell as "").
QList<QStringList> righeFoglio(const QString& xlsx) {
    // Extracts one archive member by running unzip with -p, which writes the member to standard
    // output, and waits up to 30 seconds; EXPECT_TRUE only records a failure, so on a timeout the
    // lambda returns whatever output was read.
    const auto membro = [&](const char* nome) {
        QProcess unzip;
        unzip.start("unzip", {"-p", xlsx, nome});
        EXPECT_TRUE(unzip.waitForFinished(30000));
        return unzip.readAllStandardOutput();
    };
    // Shared strings are collected in document order, so position i here is the index that a cell
    // of type "s" holds in its value.
    QStringList condivise;
    QXmlStreamReader s(membro("xl/sharedStrings.xml"));
    while (!s.atEnd())
        if (s.readNext() == QXmlStreamReader::StartElement && s.name() == QLatin1String("t"))
            condivise << s.readElementText();
    QList<QStringList> righe;
    QXmlStreamReader f(membro("xl/worksheets/sheet1.xml"));
    // A cell's type and column come from its c element but are used only at its later v element,
    // so they are kept across loop turns.
    QString tipo;
    int colonna = 0;
    while (!f.atEnd()) {
        if (f.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (f.name() == QLatin1String("row")) {
            righe << QStringList();
        } else if (f.name() == QLatin1String("c")) {
            tipo = f.attributes().value("t").toString();
            colonna = 0;
            // Turns the letters of the reference into a 1-based column in base 26, digits being
            // skipped: "C7" gives 3, "AB12" gives 1·26 + 2 = 28.
            for (const QChar c : f.attributes().value("r").toString())
                if (c.isLetter())
                    colonna = colonna * 26 + (c.unicode() - 'A' + 1);
        } else if (f.name() == QLatin1String("v")) {
            const QString v = f.readElementText();
            // Pads the row with empty strings up to the column, so a value in column 3 after
            // nothing else gives ["", "", v] and skipped cells keep their place.
            while (righe.last().size() < colonna)
                righe.last() << QString();
            // For a shared string, value() returns an empty string when the index is past the end
            // of the list.
            righe.last()[colonna - 1] = tipo == QLatin1String("s") ? condivise.value(v.toInt()) : v;
        }
    }
    return righe;
}

// A company of both families: customers 12 and 13, supplier 20, agents 5 ("AG05", 5 % and
// 1 %) and 6; items A (category ABC) and B (XYZ).
//   sales:     1 invoice 000001 of 12 on 20/02/2026, rows A 600 + B 400, agent 5
//              2 accompanying invoice 000002 of 13 on 01/03/2026, row A 200, agent 6
//              3 credit note NC0001 of 12 on 02/03/2026, row A 100
//              4 invoice 000004 of 12 on 15/01/2026, row B 80, no agent
//              5 order 000005 of 13 on 10/04/2026, agent 5
//   purchases: 10 invoice F-10 of 20 on 25/02/2026, row A 500; 11 credit note F-11 on 03/03/2026
class Analisi : public ProvaFinestre {
protected:
    // ASSERT_TRUE inside SetUp leaves it at the first template that cannot be copied, so no data
    // is seeded for that test.
    void SetUp() override {
        ProvaFinestre::SetUp();
        for (const char* m : {"Rpt/Fatturati/FattCliente.rpt", "Rpt/Fatturati/FattClienteSint.rpt",
                              "Rpt/Fatturati/FattFornitore.rpt", "Rpt/Fatturati/FattFornitoreSint.rpt",
                              "Rpt/Vendite/SitAgenti.rpt"})
            ASSERT_TRUE(copiaModello(QString::fromLatin1(m))) << m;
        // The last three numbers are the customer, supplier and agent flags written to the party
        // row.
        const struct {
            int id;
            const char* nome;
            int cliente, fornitore, agente;
        } parti[] = {{12, "Rossi Mario", 1, 0, 0},
                     {13, "Bianchi Srl", 1, 0, 0},
                     {20, "Fornitore Uno", 0, 1, 0},
                     {5, "AG05", 0, 0, 1},
                     {6, "AG06", 0, 0, 1}};
        for (const auto& p : parti)
            sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente, Fornitore, Agente, "
                "FineValidita) "
                "VALUES (:id, :n, :c, :f, :a, 0)",
                {{"id", p.id}, {"n", p.nome}, {"c", p.cliente}, {"f", p.fornitore}, {"a", p.agente}});
        // Agent rows share their keys, 5 and 6, with the party rows above; the percentages here
        // are the agent's own, those on the documents come from agente().
        sql("INSERT INTO TAB_AnagAgenti (IDAnagrafica, Descrizione, Perc1, Perc2) VALUES (5, 'Agente "
            "Cinque', 5, 1)");
        sql("INSERT INTO TAB_AnagAgenti (IDAnagrafica, Descrizione, Perc1, Perc2) VALUES (6, 'Agente Sei', "
            "3, 0)");
        sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodCategoria) "
            "VALUES ('A', 1, 'Articolo A', 'ABC')");
        sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodCategoria) "
            "VALUES ('B', 1, 'Articolo B', 'XYZ')");

        // The third argument is TipoDocumento; the agents' formula filters on 2 for orders and 4
        // for invoices, so the accompanying invoice (22) and the credit note (5) fall outside
        // both.
        documento("VEN", 1, 4, 12, "000001", {2026, 2, 20}, {{"A", 600}, {"B", 400}});
        documento("VEN", 2, 22, 13, "000002", {2026, 3, 1}, {{"A", 200}});
        documento("VEN", 3, 5, 12, "NC0001", {2026, 3, 2}, {{"A", 100}}, true);
        documento("VEN", 4, 4, 12, "000004", {2026, 1, 15}, {{"B", 80}});
        documento("VEN", 5, 2, 13, "000005", {2026, 4, 10}, {{"A", 300}});
        // Footers tie invoice 1 and order 5 to agent 5 at 5 % and 1 %, and invoice 2 to agent 6;
        // invoices 3 and 4 get none, which makes invoice 4 the "Senza agente" case.
        agente(1, 5, 5, 1);
        agente(2, 6, 3, 0);
        agente(5, 5, 5, 1);
        documento("ACQ", 10, 13, 20, "F-10", {2026, 2, 25}, {{"A", 500}});
        // The purchase credit note of 50 is dated inside the March range but is never expected in
        // the supplier reports, which show F-10 alone.
        documento("ACQ", 11, 25, 20, "F-11", {2026, 3, 3}, {{"A", 50}}, true);
    }
    // Deferred deletes are flushed so objects the closed report released with deleteLater go
    // before the base fixture tears down; impostaOggi({}) drops the fixed today the tests set.
    void TearDown() override {
        if (Report* r = Report::aperta())
            r->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SelezioneStampa::impostaOggi({});
        ProvaFinestre::TearDown();
    }

    // Runs a statement through the fixture's form with named parameters bound from the map.
    void sql(const QString& s, const Parametri& p = {}) { form.EseguiQuery(s, p); }
    // A document with 22 % VAT on the taxable of its rows (a credit note's VAT negative).
    void documento(const QString& famiglia, int id, int tipo, int parte, const QString& numero, QDate data,
                   const QList<QPair<QString, double>>& righe, bool notaCredito = false) {
        // The taxable is the sum of the rows, each with quantity 1 and numbered from 1 in order.
        double imponibile = 0;
        int nr = 0;
        for (const auto& [art, importo] : righe) {
            // The family prefix picks the table, VEN_Rows for sales or ACQ_Rows for purchases, and
            // likewise for the heads below.
            sql("INSERT INTO " + famiglia +
                    "_Rows (IDDoc, IDRiga, CodArt, Descrizione, Qta, Imponibile) "
                    "VALUES (:d, :r, :a, :x, 1, :i)",
                {{"d", id}, {"r", ++nr}, {"a", art}, {"x", "Riga " + art}, {"i", importo}});
            imponibile += importo;
        }
        // VAT is 22 % of the rows' sum, negative for a credit note: rows 600 + 400 give 1000, 220
        // and 1220; NC0001 gives 100, −22 and 78.
        const double imposta = imponibile * 0.22 * (notaCredito ? -1 : 1);
        sql("INSERT INTO " + famiglia +
                "_Head (IDDoc, TipoDocumento, IDAnagrafica, NumeroDocumento, DataDocumento, TotImponibile, "
                "TotImposta, TotDocumento) VALUES (:id, :t, :p, :n, :d, :i, :v, :tot)",
            {{"id", id},
             {"t", tipo},
             {"p", parte},
             {"n", numero},
             {"d", data},
             {"i", imponibile},
             {"v", imposta},
             {"tot", imponibile + imposta}});
    }
    // Writes a footer that links a sales document to an agent with the percentages stored on that
    // document.
    void agente(int doc, int id, double perc1, double perc2) {
        sql("INSERT INTO VEN_Footer (IDDoc, IDagente, Perc1, Perc2) VALUES (:d, :a, :p1, :p2)",
            {{"d", doc}, {"a", id}, {"p1", perc1}, {"p2", perc2}});
    }

    // Returns the document of the report currently open, which a print press opens; the checks
    // only record a failure and do not stop the caller.
    static const DocumentoReport& report() {
        Report* r = Report::aperta();
        EXPECT_NE(r, nullptr);
        EXPECT_NE(r->documento(), nullptr);
        return *r->documento();
    }
    // Emits ToolClick with the tool at that index, as a click on the bar would.
    static void premi(ActiveBar* barra, int tool) { emit barra->ToolClick(&barra->Tools(tool)); }
    // The workbook of one "Excel" press, as rows ({} when nothing was written).
    static QList<QStringList> esporta(ActiveBar* barra) {
        // The FogliEsportati object gathers the files written while it lives; only the last one is
        // read, and no file means the export wrote nothing.
        FogliEsportati fogli;
        premi(barra, 26);
        return fogli.file.isEmpty() ? QList<QStringList>() : righeFoglio(fogli.file.last());
    }
};

// The default range: today − 30 days to today moved into the month after the start's.
TEST(FatturatoDate, IntervalloDiApertura) {
    // With today 31/07/2025 the start is 01/07 and the end moves to 31/08; with 10/03/2026 the
    // start is 08/02 and the month after February is March, so the end stays 10/03.
    const struct {
        QDate oggi, dal, al;
    } casi[] = {
        {{2026, 3, 10}, {2026, 2, 8}, {2026, 3, 10}},   {{2025, 7, 31}, {2025, 7, 1}, {2025, 8, 31}},
        {{2026, 1, 31}, {2026, 1, 1}, {2026, 1, 31}},   // 31 February does not exist: today
        {{2026, 1, 15}, {2025, 12, 16}, {2026, 1, 15}}, // start in December: today
        {{2026, 4, 20}, {2026, 3, 21}, {2026, 4, 20}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.oggi.toString(Qt::ISODate).toStdString());
        // Today is fixed before the window is built, because the range is read from its date boxes
        // straight after construction.
        SelezioneStampa::impostaOggi(c.oggi);
        QN7Form form;
        FatturatoCliente f(form);
        EXPECT_EQ(f.Cal1->valore(), c.dal);
        EXPECT_EQ(f.Cal2->valore(), c.al);
    }
    // Clears the fixed today so later tests see their own.
    SelezioneStampa::impostaOggi({});
}

TEST(FormuleAnalisi, Fatturato) {
    using FormuleAnalisi::SelezioneFatturato;
    // Formulas write dates as #month/day/year#, while the criterion text uses day/month/year.
    const QDate dal(2026, 2, 8), al(2026, 3, 10);
    const QString date = "{VEN_Head.DataDocumento}>=#02/08/2026# AND {VEN_Head.DataDocumento}<=#03/10/2026#";
    const QString criterio = "Data documento dal 08/02/2026 al 10/03/2026 - Categoria Merceologica: ";
    // The expected formulas show the order of the conditions: category, then party, then the date
    // range; the supplier side switches to ACQ_Head and to the supplier templates.
    const struct {
        SelezioneFatturato s;
        const char* file;
        QString formula;
        QString criterio;
    } casi[] = {
        {{.tutteLeParti = true, .dal = dal, .al = al}, "FattCliente.rpt", date, criterio + "Tutte"},
        {{.idParte = "12", .tutteLeCategorie = false, .categoria = "ABC", .dal = dal, .al = al},
         "FattCliente.rpt",
         "{MAG_AnagArticoli.CodCategoria}='ABC' AND {TAB_Anagrafiche.IDAnagrafica}=12 AND " + date,
         criterio + "ABC"},
        // A category with a quote reads back as written; a key loses its quotes.
        {{.idParte = "'12'", .tutteLeCategorie = false, .categoria = "O'B", .dal = dal, .al = al},
         "FattCliente.rpt",
         "{MAG_AnagArticoli.CodCategoria}='O''B' AND {TAB_Anagrafiche.IDAnagrafica}=12 AND " + date,
         criterio + "O'B"},
        // The summary never takes a category, even one left in its box.
        {{.idParte = "12",
          .tutteLeCategorie = false,
          .categoria = "ABC",
          .sintetico = true,
          .dal = dal,
          .al = al},
         "FattClienteSint.rpt",
         "{TAB_Anagrafiche.IDAnagrafica}=12 AND " + date,
         criterio + "Tutte"},
        {{.fornitore = true, .tutteLeParti = true, .dal = dal, .al = al},
         "FattFornitore.rpt",
         "{ACQ_Head.DataDocumento}>=#02/08/2026# AND {ACQ_Head.DataDocumento}<=#03/10/2026#",
         criterio + "Tutte"},
        {{.fornitore = true, .idParte = "20", .sintetico = true, .dal = dal, .al = al},
         "FattFornitoreSint.rpt",
         "{TAB_Anagrafiche.IDAnagrafica}=20 AND {ACQ_Head.DataDocumento}>=#02/08/2026# AND "
         "{ACQ_Head.DataDocumento}<=#03/10/2026#",
         criterio + "Tutte"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.formula.toStdString());
        const SelezioneStampa::Stampa p = FormuleAnalisi::fatturato(c.s);
        // Template paths are relative and separated by backslashes, under \Rpt\Fatturati\.
        EXPECT_EQ(p.file, QStringLiteral("\\Rpt\\Fatturati\\") + c.file);
        EXPECT_EQ(p.titolo,
                  c.s.fornitore ? "Stampa Fatturato per fornitore" : "Stampa Fatturato per cliente");
        EXPECT_EQ(p.formula, c.formula);
        EXPECT_EQ(p.criterio, c.criterio);
    }
}

TEST(FormuleAnalisi, Agenti) {
    using FormuleAnalisi::SelezioneAgenti;
    const QDate dal(2026, 1, 1), al(2026, 5, 15);
    const QString date = "{VEN_Head.DataDocumento}>=#01/01/2026# AND {VEN_Head.DataDocumento}<=#05/15/2026#";
    const QString criterio = "Data documento dal 01/01/2026 al 15/05/2026 - Agente: ";
    // Conditions run customer, agent, dates, then type: 2 when fatture is false, 4 when it is
    // true; empty names leave a double space after "Agente:" and "Cliente:".
    const struct {
        SelezioneAgenti s;
        QString formula;
        QString criterio;
    } casi[] = {
        {{.dal = dal, .al = al},
         date + " AND {VEN_Head.TipoDocumento}=2",
         criterio + " - Cliente:  - Tipo documento: Ordini da cliente"},
        {{.idCliente = "12",
          .cliente = "Rossi Mario",
          .idAgente = "'5'",
          .agente = "AG05",
          .dal = dal,
          .al = al},
         "{TAB_Anagrafiche.IDAnagrafica}=12 AND {TAB_AnagAgenti.IDAnagrafica}=5 AND " + date +
             " AND {VEN_Head.TipoDocumento}=2",
         criterio + "AG05 - Cliente: Rossi Mario - Tipo documento: Ordini da cliente"},
        {{.idAgente = "5", .agente = "AG05", .fatture = true, .dal = dal, .al = al},
         "{TAB_AnagAgenti.IDAnagrafica}=5 AND " + date + " AND {VEN_Head.TipoDocumento}=4",
         criterio + "AG05 - Cliente:  - Tipo documento: Fatture a Cliente"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.formula.toStdString());
        const SelezioneStampa::Stampa p = FormuleAnalisi::situazioneAgenti(c.s);
        EXPECT_EQ(p.file, "\\Rpt\\Vendite\\SitAgenti.rpt");
        EXPECT_EQ(p.titolo, "Stampa Situazione Agenti");
        EXPECT_EQ(p.formula, c.formula);
        EXPECT_EQ(p.criterio, c.criterio);
    }
}

// The customer window as opened on 10 March 2026, its checks, its reports and its export.
TEST_P(Analisi, FatturatoPerCliente) {
    SelezioneStampa::impostaOggi({2026, 3, 10});
    FatturatoCliente f(objForm());
    // Tipo is set after construction and the captions and title checked below follow it.
    f.setProperty("Tipo", "Cliente");
    EXPECT_EQ(f.windowTitle(), "Stampa fatturato per cliente");
    EXPECT_EQ(f.Label1->text(), "Cliente");
    EXPECT_EQ(f.Check1->text(), "Tutti i clienti");
    // The key box starts with the text "ID", and a print with it and "Tutti i clienti" unticked
    // asks for a customer instead of opening a report.
    EXPECT_EQ(f.TextIDAnag->text(), "ID");
    EXPECT_FALSE(f.Check1->isChecked());
    EXPECT_TRUE(f.Check2->isChecked());
    EXPECT_FALSE(f.Check3->isChecked());
    EXPECT_EQ(f.ActiveBar22->Tools(26).ToolTipText(), "Esporta in Excel");

    {
        // RisposteProva records each message request with its text, title and kind, and stops
        // recording when it goes out of scope.
        RisposteProva r;
        premi(f.ActiveBar22, 6);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].testo, "Selezionare il cliente");
        EXPECT_EQ(r.richieste[0].titolo, "FatturatoCliente");
        EXPECT_EQ(r.richieste[0].tipo, Messaggi::Tipo::Attenzione);
        EXPECT_EQ(Report::aperta(), nullptr);
        // The category is asked first when it is required.
        f.Check2->setChecked(false);
        premi(f.ActiveBar22, 6);
        ASSERT_EQ(r.richieste.size(), 2);
        EXPECT_EQ(r.richieste[1].testo, "Selezionare la categoria merceologica");
    }

    // Every customer and category: the invoice and the accompanying invoice of the range, each
    // with the taxable of its rows; not the credit note, not January's invoice.
    f.Check1->setChecked(true);
    f.Check2->setChecked(true);
    premi(f.ActiveBar22, 6);
    EXPECT_EQ(f.ultimaStampa().formula,
              "{VEN_Head.DataDocumento}>=#02/08/2026# AND {VEN_Head.DataDocumento}<=#03/10/2026#");
    EXPECT_EQ(f.ultimaStampa().criterio,
              "Data documento dal 08/02/2026 al 10/03/2026 - Categoria Merceologica: Tutte");
    EXPECT_EQ(f.ultimaStampa().titolo, "Stampa Fatturato per cliente");
    // Two rows: 000001 with the rows' taxable 1000 and 000002 with 200, and 1200 as their total;
    // 000004 of 15 January is before the range start of 8 February.
    EXPECT_EQ(report().numeroRighe(), 2);
    QString html = report().html();
    EXPECT_TRUE(html.contains("000001") && html.contains("000002"));
    EXPECT_FALSE(html.contains("NC0001") || html.contains("000004"));
    EXPECT_TRUE(html.contains(QLocale().toString(1000.0, 'f', 2))) << html.toStdString();
    EXPECT_TRUE(html.contains(QLocale().toString(1200.0, 'f', 2)));

    // Category ABC and customer 12: the invoice with its A row only.
    f.TextIDAnag->setText("12");
    // Typing a key fills the name box from the party table.
    EXPECT_EQ(f.Text1->text(), "Rossi Mario");
    f.Check1->setChecked(false);
    f.Check2->setChecked(false);
    f.Text2->setText("ABC");
    premi(f.ActiveBar22, 6);
    EXPECT_EQ(f.ultimaStampa().file, "\\Rpt\\Fatturati\\FattCliente.rpt");
    EXPECT_TRUE(f.ultimaStampa().formula.startsWith(
        "{MAG_AnagArticoli.CodCategoria}='ABC' AND {TAB_Anagrafiche.IDAnagrafica}=12 AND "));
    EXPECT_EQ(report().numeroRighe(), 1);
    html = report().html();
    // Only row A of invoice 000001 is in category ABC, so 600 appears and the full 1000 does not;
    // the literal "600,00" expects a comma as decimal separator.
    EXPECT_TRUE(html.contains("600,00")) << html.toStdString();
    EXPECT_FALSE(html.contains(QLocale().toString(1000.0, 'f', 2)));

    // "Report sintetico": the category goes and is disabled; one line per customer with the
    // documents' stored totals.
    f.Check3->setChecked(true);
    EXPECT_EQ(f.Text2->text(), "");
    EXPECT_TRUE(f.Check2->isChecked());
    EXPECT_FALSE(f.Check2->isEnabled());
    EXPECT_FALSE(f.Text2->isEnabled());
    EXPECT_FALSE(f.findChild<QPushButton*>("Command2")->isEnabled());
    f.Check1->setChecked(true);
    premi(f.ActiveBar22, 6);
    EXPECT_EQ(f.ultimaStampa().file, "\\Rpt\\Fatturati\\FattClienteSint.rpt");
    EXPECT_FALSE(f.ultimaStampa().formula.contains("CodCategoria"));
    EXPECT_EQ(report().numeroRighe(), 2);
    html = report().html();
    // One line per customer from the stored head totals: 000001 gives 1000, 220, 1220; 000002
    // gives 200, 44, 244; both together 1200, 264, 1464.
    for (const double importo : {1000.0, 220.0, 1220.0, 200.0, 44.0, 244.0, 1200.0, 264.0, 1464.0})
        EXPECT_TRUE(html.contains(QLocale().toString(importo, 'f', 2))) << importo;
    f.Check3->setChecked(false);
    EXPECT_TRUE(f.Check2->isEnabled());
    EXPECT_TRUE(f.Text2->isEnabled());

    // The export: the two documents by date with their six columns, not the credit note.
    const QList<QStringList> righe = esporta(f.ActiveBar22);
    ASSERT_EQ(righe.size(), 3);
    QStringList intestazioni = righe[0];
    for (QString& t : intestazioni)
        t = t.toLower();
    EXPECT_EQ(intestazioni, QStringList({"ragionesociale", "datadocumento", "numerodocumento",
                                         "totimponibile", "totimposta", "totdocumento"}));
    EXPECT_EQ(righe[1].value(0), "Rossi Mario");
    EXPECT_EQ(righe[1].value(2), "000001");
    // Amounts are compared as numbers, since the sheet holds them as written.
    EXPECT_EQ(righe[1].value(3).toDouble(), 1000);
    EXPECT_EQ(righe[1].value(4).toDouble(), 220);
    EXPECT_EQ(righe[1].value(5).toDouble(), 1220);
    EXPECT_EQ(righe[2].value(0), "Bianchi Srl");
    EXPECT_EQ(righe[2].value(2), "000002");

    // One customer; then a range without invoices: the notice and no workbook.
    f.Check1->setChecked(false);
    f.TextIDAnag->setText("13");
    // Customer 13 alone gives the header and 000002.
    EXPECT_EQ(esporta(f.ActiveBar22).size(), 2);
    // From 2 March, 000002 of 1 March drops out and customer 13 has nothing left, so the export
    // writes no file and shows the notice.
    f.Cal1->impostaValore({2026, 3, 2});
    RisposteProva r;
    EXPECT_TRUE(esporta(f.ActiveBar22).isEmpty());
    ASSERT_EQ(r.richieste.size(), 1);
    EXPECT_EQ(r.richieste[0].testo, "Nessun record trovato per l'esportazione");
}

TEST_P(Analisi, FatturatoPerFornitore) {
    SelezioneStampa::impostaOggi({2026, 3, 10});
    FatturatoCliente f(objForm());
    f.setProperty("Tipo", "Fornitore");
    EXPECT_EQ(f.windowTitle(), "Stampa fatturato per fornitore");
    EXPECT_EQ(f.Label1->text(), "Fornitore");
    EXPECT_EQ(f.Check1->text(), "Tutti i fornitori");

    RisposteProva r;
    // With no supplier the export writes nothing and asks "Selezionare il Fornitore"; the print
    // that follows asks with its own lowercase text, so two messages are recorded.
    EXPECT_TRUE(esporta(f.ActiveBar22).isEmpty());
    premi(f.ActiveBar22, 6);
    ASSERT_EQ(r.richieste.size(), 2);
    EXPECT_EQ(r.richieste[0].testo, "Selezionare il Fornitore");
    EXPECT_EQ(r.richieste[1].testo, "Selezionare il fornitore");

    // The received invoice only, in both reports and in the export.
    f.TextIDAnag->setText("20");
    premi(f.ActiveBar22, 6);
    EXPECT_EQ(f.ultimaStampa().file, "\\Rpt\\Fatturati\\FattFornitore.rpt");
    EXPECT_EQ(f.ultimaStampa().titolo, "Stampa Fatturato per fornitore");
    // Only F-10; the credit note F-11 falls inside the range but gives no row.
    EXPECT_EQ(report().numeroRighe(), 1);
    EXPECT_TRUE(report().html().contains("F-10"));
    EXPECT_TRUE(report().html().contains("500,00"));
    f.Check3->setChecked(true);
    premi(f.ActiveBar22, 6);
    EXPECT_EQ(f.ultimaStampa().file, "\\Rpt\\Fatturati\\FattFornitoreSint.rpt");
    EXPECT_EQ(report().numeroRighe(), 1);
    // The summary shows F-10's stored total, 500 + 110 of VAT = 610.
    EXPECT_TRUE(report().html().contains("610,00"));
    const QList<QStringList> righe = esporta(f.ActiveBar22);
    ASSERT_EQ(righe.size(), 2);
    EXPECT_EQ(righe[1].value(2), "F-10");
}

// Invoice 000001 and the received invoice F-10 with 4,50 of collection costs, which their stored
// taxable holds and their rows do not: the detailed turnover shows the rows' taxable and says so,
// the summary shows the documents' taxable as "Imponibile".
TEST_P(Analisi, LImponibileDelFatturatoDiceCosaComprende) {
    SelezioneStampa::impostaOggi({2026, 3, 10});
    for (const char* lato : {"VEN", "ACQ"}) {
        // Adds 4.5 to the stored taxable of invoice 1 and of F-10 and puts it in the footer as
        // collection costs; the old footer is deleted first, since invoice 1 already has one.
        const int id = QString(lato) == "VEN" ? 1 : 10;
        sql(QString("UPDATE %1_Head SET TotImponibile = TotImponibile + 4.5 WHERE IDDoc = :id").arg(lato),
            {{"id", id}});
        sql(QString("DELETE FROM %1_Footer WHERE IDDoc = :id").arg(lato), {{"id", id}});
        sql(QString("INSERT INTO %1_Footer (IDDoc, SpeseIncasso) VALUES (:id, 4.5)").arg(lato), {{"id", id}});
    }
    const struct {
        const char* tipo;
        const char* parte;
        bool sintetico;
        const char* colonna;
        double importo;
    } casi[] = {
        {"Cliente", "12", false, "Imponibile righe", 1000},
        {"Cliente", "12", true, "Imponibile", 1004.5},
        {"Fornitore", "20", false, "Imponibile righe", 500},
        {"Fornitore", "20", true, "Imponibile", 504.5},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(std::string(c.tipo) + (c.sintetico ? " sintetico" : ""));
        // Each case builds its own window at the fixed 10 March, whose default range holds both
        // documents.
        FatturatoCliente f(objForm());
        f.setProperty("Tipo", c.tipo);
        f.TextIDAnag->setText(c.parte);
        f.Check3->setChecked(c.sintetico);
        premi(f.ActiveBar22, 6);
        ASSERT_EQ(report().numeroRighe(), 1);
        const QString html = report().html();
        // Matches exact markup: the column heading in a cell of class "numero" and the amount as a
        // whole cell, so a longer number that merely contains the amount does not pass.
        EXPECT_TRUE(html.contains(QString("class=\"numero\">%1</td>").arg(c.colonna))) << html.toStdString();
        EXPECT_TRUE(html.contains(QString(">%1</td>").arg(QLocale().toString(c.importo, 'f', 2))))
            << html.toStdString();
    }
}

// The agents' window as opened on 15 May 2026, its customer and agent, its report by agent with
// the commissions and its export.
TEST_P(Analisi, SituazioneAgenti) {
    SelezioneStampa::impostaOggi({2026, 5, 15});
    SituazioneAgenti f(objForm());
    EXPECT_EQ(f.windowTitle(), "Situazione Agenti");
    // On 15 May the range opens on 1 January of the same year and closes on today.
    EXPECT_EQ(f.Cal1->valore(), QDate(2026, 1, 1));
    EXPECT_EQ(f.Cal2->valore(), QDate(2026, 5, 15));
    EXPECT_EQ(f.TextIDAnag->text(), "ID");
    EXPECT_EQ(f.Text3->text(), "IDAg");
    // Option3 selects orders (type 2); Option2, used below, selects invoices (type 4).
    EXPECT_TRUE(f.Option3->isChecked());

    premi(f.ActiveBar22, 6);
    EXPECT_EQ(f.ultimaStampa().formula,
              "{VEN_Head.DataDocumento}>=#01/01/2026# AND {VEN_Head.DataDocumento}<=#05/15/2026# AND "
              "{VEN_Head.TipoDocumento}=2");
    EXPECT_EQ(f.ultimaStampa().criterio, "Data documento dal 01/01/2026 al 15/05/2026 - Agente:  - Cliente:  "
                                         "- Tipo documento: Ordini da cliente");
    EXPECT_EQ(f.ultimaStampa().titolo, "Stampa Situazione Agenti");
    // The only order in the range is 000005.
    EXPECT_EQ(report().numeroRighe(), 1);
    EXPECT_TRUE(report().html().contains("000005"));

    // Customer and agent: the customer's condition first; Backspace drops the agent.
    f.TextIDAnag->setText("12");
    f.Text3->setText("5");
    EXPECT_EQ(f.Text1->text(), "Rossi Mario");
    EXPECT_EQ(f.Text2->text(), "AG05");
    f.Option2->setChecked(true);
    premi(f.ActiveBar22, 6);
    EXPECT_TRUE(f.ultimaStampa().formula.startsWith(
        "{TAB_Anagrafiche.IDAnagrafica}=12 AND {TAB_AnagAgenti.IDAnagrafica}=5 AND "));
    EXPECT_TRUE(f.ultimaStampa().criterio.endsWith(
        "Agente: AG05 - Cliente: Rossi Mario - Tipo documento: Fatture a Cliente"));
    // Backspace in a name box clears both the name and its key.
    QTest::keyClick(f.Text2, Qt::Key_Backspace);
    EXPECT_EQ(f.Text2->text(), "");
    EXPECT_EQ(f.Text3->text(), "");
    QTest::keyClick(f.Text1, Qt::Key_Backspace);
    EXPECT_EQ(f.Text1->text(), "");
    EXPECT_EQ(f.TextIDAnag->text(), "");

    // Every invoice of the range by agent: agent 5's with 50.00 and 10.00 of commission on
    // 1000.00, the one without agent last.
    premi(f.ActiveBar22, 6);
    EXPECT_EQ(f.ultimaStampa().formula,
              "{VEN_Head.DataDocumento}>=#01/01/2026# AND {VEN_Head.DataDocumento}<=#05/15/2026# AND "
              "{VEN_Head.TipoDocumento}=4");
    EXPECT_EQ(report().numeroRighe(), 2);
    const QString html = report().html();
    // The agent's group comes before the "Senza agente" heading, and invoice 000004 follows that
    // heading.
    const qsizetype agente = html.indexOf("AG05"), senza = html.indexOf("Senza agente");
    EXPECT_GE(agente, 0);
    EXPECT_GT(senza, agente);
    EXPECT_GT(html.indexOf("000004"), senza);
    EXPECT_TRUE(html.contains("50,00")) << html.toStdString();
    EXPECT_TRUE(html.contains("10,00"));
    EXPECT_TRUE(html.contains(QLocale().toString(1000.0, 'f', 2)));

    // The export without agent: both invoices, the second with empty agent columns.
    QList<QStringList> righe = esporta(f.ActiveBar22);
    ASSERT_EQ(righe.size(), 3);
    QStringList intestazioni = righe[0];
    for (QString& t : intestazioni)
        t = t.toLower();
    EXPECT_EQ(intestazioni, QStringList({"agente", "ragionesociale", "datadocumento", "numerodocumento",
                                         "totimponibile", "totimposta", "totdocumento", "perc1", "perc2"}));
    EXPECT_EQ(righe[1].value(3), "000004");
    EXPECT_EQ(righe[1].value(0), ""); // no agent, no percentages
    EXPECT_EQ(righe[1].value(7), "");
    EXPECT_EQ(righe[2].value(0), "Agente Cinque");
    EXPECT_EQ(righe[2].value(3), "000001");
    EXPECT_EQ(righe[2].value(7).toDouble(), 5);
    EXPECT_EQ(righe[2].value(8).toDouble(), 1);

    // Agent 5 only: its invoice; agent 6 has an accompanying invoice, not an issued one.
    f.Text3->setText("5");
    // With agent 5 only 000001 is left, the order 000005 being of type 2.
    righe = esporta(f.ActiveBar22);
    ASSERT_EQ(righe.size(), 2);
    EXPECT_EQ(righe[1].value(3), "000001");
    f.Text3->setText("6");
    RisposteProva r;
    // Agent 6's only document is the accompanying invoice of type 22, so the invoice filter finds
    // nothing and the notice is recorded.
    EXPECT_TRUE(esporta(f.ActiveBar22).isEmpty());
    ASSERT_EQ(r.richieste.size(), 1);
    EXPECT_EQ(r.richieste[0].testo, "Nessun record trovato per l'esportazione");
}

// Every template prints a PDF with the criterion and its party (customer, supplier, agent).
TEST_P(Analisi, OgniModelloStampaUnPdf) {
    const struct {
        const char* file;
        const char* voce;
    } casi[] = {
        {"\\Rpt\\Fatturati\\FattCliente.rpt", "Rossi Mario"},
        {"\\Rpt\\Fatturati\\FattClienteSint.rpt", "Bianchi Srl"},
        {"\\Rpt\\Fatturati\\FattFornitore.rpt", "Fornitore Uno"},
        {"\\Rpt\\Fatturati\\FattFornitoreSint.rpt", "Fornitore Uno"},
        {"\\Rpt\\Vendite\\SitAgenti.rpt", "AG05"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.file);
        // Each template is loaded straight through the report instance, with no window, and the
        // criterion text passed here must reappear in the PDF.
        Report::istanza()->LoadReport(c.file, "Stampa Prova", "", "CRITERIO DI PROVA");
        ASSERT_NE(Report::aperta()->documento(), nullptr);
        QPdfDocument pdf;
        QBuffer b;
        // The PDF bytes are read from memory through a QBuffer, and the text of every page is
        // joined with line breaks before the search.
        b.setData(Report::aperta()->pdf());
        b.open(QIODevice::ReadOnly);
        pdf.load(&b);
        QString t;
        for (int p = 0; p < pdf.pageCount(); ++p)
            t += pdf.getAllText(p).text() + '\n';
        EXPECT_TRUE(t.contains(c.voce)) << t.toStdString();
        EXPECT_TRUE(t.contains("CRITERIO DI PROVA"));
    }
}

MOTORI_PROVA(Analisi);

} // namespace
