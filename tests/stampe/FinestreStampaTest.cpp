/*
 * Tests the print-selection windows against fixture data, once for each database engine parameter
 * (`GetParam()` yields a `Motore`). `SetUp` copies the report templates and inserts the parties
 * and sales and purchase documents. `magazzino` adds stock movements and invoices for the tests
 * that value stock. Each test builds a window on `objForm()`, sets its controls and fires the
 * print tool through `anteprima`. It then checks the window's `ultimaStampa()` record (template,
 * title, formula, criterion), the scratch tables, and the open `Report`'s rows, HTML or PDF text.
 * `TearDown` closes that report and clears the fixed today, so each test starts with neither.
 */
#include "ProvaFinestre.h"

#include "ActiveBar.h"
#include "Browser.h"
#include "CasellaData.h"
#include "DettaglioDDT.h"
#include "DispArticoli.h"
#include "DocumentoReport.h"
#include "Globali.h"
#include "Impostazioni.h"
#include "ModelloReport.h"
#include "Report.h"
#include "SituazioneOrdini.h"
#include "StampaEtichette.h"
#include "StatoOrdinativi.h"
#include "TestoPdf.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// The company of the report windows: customer 12 (and 13), supplier 20; a customer order
// (rows A 10/4 open, B 5/5 closed, C 3/4 neither, a text row), a supplier order, two delivery
// notes (000012 with A 4/4 and B 6/2, 000013) and an invoice numbered 000012 like the first
// delivery note.
class Stampe : public ProvaFinestre {
protected:
    void SetUp() override {
        ProvaFinestre::SetUp();
        // Each template must be copied before any window prints. `ASSERT_TRUE` ends `SetUp` at the
        // first missing template and reports its path.
        for (const char* m : {"Rpt/Magazzino/InventarioCosto.rpt", "Rpt/Magazzino/InventarioSint.rpt",
                              "Rpt/Magazzino/MovMag.rpt", "Rpt/Magazzino/MovMagSint.rpt",
                              "Rpt/Magazzino/DispArtLotti.rpt", "Rpt/Magazzino/DispArticoli.rpt",
                              "Rpt/Vendite/DettaglioDDT.rpt", "Rpt/Vendite/OrdiniDaCliente.rpt",
                              "Rpt/Vendite/OrdiniDaClienteSint.rpt", "Rpt/Acquisti/OrdiniAFornitore.rpt",
                              "Rpt/Acquisti/PrOrdFor.rpt", "Rpt/Magazzino/MovBarCode.rpt"})
            ASSERT_TRUE(copiaModello(QString::fromLatin1(m))) << m;
        // Party 12 is the only one with a city. It is the customer of the order, the first
        // delivery note and the invoice.
        sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Citta, Cliente, Fornitore, FineValidita) "
            "VALUES (12, 'Rossi Mario', 'Parma', 1, 0, 0)");
        sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente, Fornitore, FineValidita) "
            "VALUES (13, 'Bianchi Srl', 1, 0, 0)");
        sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente, Fornitore, FineValidita) "
            "VALUES (20, 'Fornitore Uno', 0, 1, 0)");
        // Type 2 is the customer order. Its delivery date of 20 March falls inside the 1
        // January–15 April defaults of the order situation, so that window finds it.
        testa("VEN_Head", 1, 2, 12, "000001", {2026, 2, 10}, {2026, 3, 20});
        riga("VEN_Rows", 1, 1, "A", 10, 4);
        riga("VEN_Rows", 1, 2, "B", 5, 5);
        riga("VEN_Rows", 1, 3, "C", 3, 4);
        // The text row: `riga` stores its empty code as NULL. Its 0 = 0 quantities meet an
        // equality filter on `Qta` and `QtaFatturata` but not a greater-than one.
        riga("VEN_Rows", 1, 4, "", 0, 0);
        // Type 11, supplier 20: the only purchase order. Its row A has 7 ordered and none
        // invoiced.
        testa("ACQ_Head", 1, 11, 20, "000001", {2026, 2, 11}, {2026, 3, 1});
        riga("ACQ_Rows", 1, 1, "A", 7, 0);
        // Type 3 rows are the delivery notes. With no delivery date, they stay out of any filter
        // on `DataEvasione`.
        testa("VEN_Head", 2, 3, 12, "000012", {2026, 5, 2}, {});
        riga("VEN_Rows", 2, 1, "A", 4, 4);
        riga("VEN_Rows", 2, 2, "B", 6, 2);
        testa("VEN_Head", 3, 3, 13, "000013", {2026, 5, 3}, {});
        riga("VEN_Rows", 3, 1, "A", 2, 2);
        // The invoice (type 4) shares number 000012 and falls in the 15 April–15 May default
        // range. A number filter alone would therefore reach its row A 1/1, which also meets `Qta`
        // = `QtaFatturata`.
        testa("VEN_Head", 4, 4, 12, "000012", {2026, 5, 4}, {});
        riga("VEN_Rows", 4, 1, "A", 1, 1);
    }
    // Item A: "CAR" 10 in MAG1; three received invoices 1 @ 10, 2 @ 10, 1 @ 40 (posting "ACQ"
    // from supplier 20); "VEND" 3 to customer 12 and "SMP" 2 by 15 March, "SCON" 1 to customer 12
    // on the 16th; lot L1 of A loaded 10.
    void magazzino() {
        sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodUnMisBase) "
            "VALUES ('A', 1, 'Articolo A', 'PZ')");
        sql("INSERT INTO MAG_AnagLotti (CodArt, CodLotto, Escludi) VALUES ('A', 'L1', 0)");
        // Parties 0 and types 0 reach the table as NULL, because `movimento` binds an empty
        // `QVariant` for zero. The initial load therefore has no party.
        movimento(1, "CAR", {2026, 1, 5}, 0, 0, 10, "L1");
        const struct {
            QDate data;
            double qta, prezzo;
        } fatture[] = {{{2026, 2, 1}, 1, 10}, {{2026, 2, 10}, 2, 10}, {{2026, 3, 1}, 1, 40}};
        // Ids 10, 11 and 12 serve as both the purchase invoice `IDDoc` and the movement
        // `IDMovMag`. Each invoice's number is its id as text.
        int id = 10;
        for (const auto& f : fatture) {
            testa("ACQ_Head", id, 13, 20, QString::number(id), f.data, {});
            // The invoice price goes in `ValoreUnitario`. The matching movement's `ValUnit` is
            // always 10, so only the invoice rows carry the 10/10/40 prices the cost checks read.
            sql("INSERT INTO ACQ_Rows (IDDoc, IDRiga, CodArt, CodVariante, Qta, ValoreUnitario) "
                "VALUES (:d, 1, 'A', '', :q, :p)",
                {{"d", id}, {"q", f.qta}, {"p", f.prezzo}});
            // Type 2 with supplier 20 marks these loads as coming from a supplier.
            movimento(id, "ACQ", f.data, 20, 2, f.qta);
            ++id;
        }
        // Type 1 with party 12 marks a customer movement. This and `SCON` are the two the customer
        // filter of the movements print keeps.
        movimento(20, "VEND", {2026, 3, 2}, 12, 1, 3);
        movimento(21, "SCON", {2026, 3, 16}, 12, 1, 1); // after the day of the situations
        movimento(22, "SMP", {2026, 3, 4}, 0, 0, 2);
    }
    void movimento(int id, const QString& causale, QDate data, int parte, int tipo, double qta,
                   const QString& lotto = {}) {
        // Every movement goes to warehouse `MAG1`, with its id as document number.
        sql("INSERT INTO MAG_Head (IDMovMag, CodCausale, CodDep, DataDoc, NumDoc, IDAnagrafica, TipoCliFor) "
            "VALUES (:id, :c, 'MAG1', :d, :n, :p, :t)",
            {{"id", id}, {"c", causale}, {"d", data}, {"n", QString::number(id)},
             {"p", parte ? QVariant(parte) : QVariant()}, {"t", tipo ? QVariant(tipo) : QVariant()}});
        // One row per movement for item A, valued at 10 each. `ImpRiga` is quantity × 10, e.g. 30
        // for the sale of 3.
        sql("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, CodVariante, CodLotto, Qta, ValUnit, ImpRiga) "
            "VALUES (:id, 1, 'A', '', :l, :q, 10, :i)",
            {{"id", id}, {"l", lotto}, {"q", qta}, {"i", qta * 10}});
    }
    // Reads one row of `Temp_SituazLotti` as item|lot|qty|ordered|committed. A NULL lot shows as
    // `<null>` and an empty lot as nothing. For example, "A||9|14|5" is an empty lot with quantity
    // 9. That 9 equals 10 loaded + 1 + 2 + 1 received − 3 sold − 2 `SMP`, with `SCON` dated the
    // 16th left out.
    QString situazione() {
        QStringList r;
        for (int i = 0; i < 1; ++i)
            r << valore("SELECT CodArt || '|' || COALESCE(CodLotto, '<null>') || '|' || CAST(Qta AS INTEGER) || '|' || "
                        "CAST(QtaOrdinata AS INTEGER) || '|' || CAST(QtaImpegnata AS INTEGER) FROM Temp_SituazLotti");
        return r.join(',');
    }

    void TearDown() override {
        // Leaves no report open for the next test, which `report()` and `testoPdf()` would
        // otherwise read.
        if (Report* r = Report::aperta())
            r->close();
        // Destroys objects scheduled with `deleteLater` before the base teardown runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Empties the fixed today that the tests set with `impostaOggi`.
        SelezioneStampa::impostaOggi({});
        ProvaFinestre::TearDown();
    }

    // Runs the statement through the form with named parameters bound by name, e.g. `:id`.
    void sql(const QString& s, const Parametri& p = {}) { form.EseguiQuery(s, p); }
    void testa(const QString& tabella, int id, int tipo, int parte, const QString& numero, QDate data,
               QDate evasione) {
        // The table name is concatenated into the statement. Only the fixed names `VEN_Head` and
        // `ACQ_Head` are passed here.
        sql("INSERT INTO " + tabella +
                " (IDDoc, TipoDocumento, IDAnagrafica, NumeroDocumento, DataDocumento, DataEvasione) "
                "VALUES (:id, :t, :p, :n, :d, :e)",
            {{"id", id}, {"t", tipo}, {"p", parte}, {"n", numero}, {"d", data}, {"e", evasione}});
    }
    void riga(const QString& tabella, int doc, int nr, const QString& art, double qta, double fatt) {
        // The description is always "Riga " plus the code. The HTML and PDF checks look for this
        // text, e.g. "Riga A".
        sql("INSERT INTO " + tabella +
                " (IDDoc, IDRiga, CodArt, Descrizione, Qta, QtaFatturata) VALUES (:d, :r, :a, :x, :q, :f)",
            {{"d", doc}, {"r", nr}, {"a", art.isEmpty() ? QVariant() : QVariant(art)}, {"x", "Riga " + art},
             {"q", qta}, {"f", fatt}});
    }

    // The rows the viewer shows, as "item:quantity" cells of the report's rows.
    static const DocumentoReport& report() {
        // Reads the report the last print left open. A test must print before calling this; a null
        // report is recorded as a failure through `EXPECT_NE`.
        Report* r = Report::aperta();
        EXPECT_NE(r, nullptr);
        EXPECT_NE(r->documento(), nullptr);
        return *r->documento();
    }
    static QString testoPdf() {
        // Loads the open report's PDF bytes from an in-memory buffer and joins every page's text,
        // one newline per page. Checks can then search the whole printed text at once.
        QPdfDocument pdf;
        QBuffer b;
        b.setData(Report::aperta()->pdf());
        b.open(QIODevice::ReadOnly);
        pdf.load(&b);
        QString t;
        for (int p = 0; p < pdf.pageCount(); ++p)
            t += pdf.getAllText(p).text() + '\n';
        return t;
    }
    static void anteprima(FinestraStampa& f, ActiveBar* barra) {
        Q_UNUSED(f);
        // Fires the print by emitting the bar's `ToolClick` for the tool at index 6. The window
        // argument is not used.
        emit barra->ToolClick(&barra->Tools(6));
    }
};

TEST_P(Stampe, DettaglioDDTFatturatiDiUnNumero) {
    // With today fixed at 15 May, the expected defaults run from one month back to today.
    SelezioneStampa::impostaOggi({2026, 5, 15});
    DettaglioDDT f(objForm());
    EXPECT_EQ(f.windowTitle(), "Dettaglio DDT Emessi");
    EXPECT_EQ(f.Cal1->valore(), QDate(2026, 4, 15));
    EXPECT_EQ(f.Cal2->valore(), QDate(2026, 5, 15));
    EXPECT_EQ(f.TextIDAnag->text(), "ID");
    EXPECT_TRUE(f.Option1->isChecked());
    // This window has no Excel action.
    EXPECT_FALSE(f.ActiveBar22->findChild<QAction*>("Excel"));

    f.Option2->setChecked(true);
    f.Text2->setText("000012");
    anteprima(f, f.ActiveBar22);
    // Dates in the formula are written month/day/year between # signs, while the criterion shows
    // day/month/year. "Fatturati" becomes the equality of `Qta` and `QtaFatturata`.
    EXPECT_EQ(f.ultimaStampa().formula,
              "{VEN_Head.DataDocumento}>=#04/15/2026# AND {VEN_Head.DataDocumento}<=#05/15/2026# AND "
              "{VEN_Head.NumeroDocumento}='000012' AND {VEN_Rows.Qta}={VEN_Rows.QtaFatturata}");
    EXPECT_EQ(f.ultimaStampa().criterio,
              "Data documento dal 15/04/2026 al 15/05/2026 - Numero Doc.: 000012 - DDT  - Fatturati");
    // Only the delivery note's fully invoiced row: not the invoice of the same number, not B.
    EXPECT_EQ(report().numeroRighe(), 1);
    EXPECT_TRUE(testoPdf().contains("DDT n. 000012"));
    // The print tool is enabled again once the print has finished.
    EXPECT_TRUE(f.ActiveBar22->Tools(6).isEnabled());

    // A customer chosen, then dropped with Backspace: the key stays, unused.
    f.TextIDAnag->setText("13");
    // Typing a key in `TextIDAnag` looks up the party and fills its name.
    EXPECT_EQ(f.Text1->text(), "Bianchi Srl");
    f.Option1->setChecked(true);
    f.Text2->setText("");
    EXPECT_EQ(f.selezione().idCliente, "13");
    // Backspace in the name field empties the name. The selection then carries no customer key.
    QTest::keyClick(f.Text1, Qt::Key_Backspace);
    EXPECT_EQ(f.Text1->text(), "");
    EXPECT_EQ(f.selezione().idCliente, "");
    // A number typed with a quote or % matches nothing.
    f.Text2->setText("0'%");
    anteprima(f, f.ActiveBar22);
    EXPECT_EQ(report().numeroRighe(), 0);
}

TEST_P(Stampe, DettaglioDDTInGennaioSoloOggi) {
    // A month back from 20 January would fall in the previous year. The expected range then starts
    // and ends on today.
    SelezioneStampa::impostaOggi({2026, 1, 20});
    DettaglioDDT f(objForm());
    EXPECT_EQ(f.Cal1->valore(), QDate(2026, 1, 20));
    EXPECT_EQ(f.Cal2->valore(), QDate(2026, 1, 20));
}

TEST_P(Stampe, SituazioneOrdiniDaCliente) {
    // With today at 15 March, both date ranges run from 1 January to a month ahead, 15 April, as
    // the formula below shows.
    SelezioneStampa::impostaOggi({2026, 3, 15});
    SituazioneOrdini f(objForm());
    f.setProperty("Tipo", "da Cliente");
    EXPECT_EQ(f.windowTitle(), "Situazione Ordini da Cliente");
    EXPECT_EQ(f.Label1->text(), "Cliente");
    EXPECT_TRUE(f.ActiveBar22->Tools(26).isEnabled());
    EXPECT_TRUE(f.Text6->isEnabled());
    // Tool 26 is the Excel export, enabled only for customer orders here.
    EXPECT_EQ(f.ActiveBar22->Tools(26).ToolTipText(), "Esporta in Excel");

    anteprima(f, f.ActiveBar22);
    EXPECT_EQ(f.ultimaStampa().formula,
              "{VEN_Head.DataDocumento}>=#01/01/2026# AND {VEN_Head.DataDocumento}<=#04/15/2026# AND "
              "{VEN_Head.DataEvasione}>=#01/01/2026# AND {VEN_Head.DataEvasione}<=#04/15/2026# AND "
              "{VEN_Rows.Qta}>{VEN_Rows.QtaFatturata}");
    EXPECT_EQ(f.ultimaStampa().criterio,
              "Data documento dal 01/01/2026 al 15/04/2026 - Data prevista consegna dal 01/01/2026 al 15/04/2026 "
              "- Da Cod. Articolo:  a Cod. Articolo:  - ORDINI: Aperti - Lotto:  - Variante: ");
    // Open means `Qta` > `QtaFatturata`. Only row A of the order (10 > 4) passes. C is 3 against
    // 4, and the delivery notes lack the delivery date the range requires.
    EXPECT_EQ(report().numeroRighe(), 1);
    EXPECT_TRUE(report().html().contains("Riga A"));
    f.Option3->setChecked(true);
    anteprima(f, f.ActiveBar22);
    EXPECT_EQ(report().numeroRighe(), 1);
    EXPECT_TRUE(report().html().contains("Riga B"));

    // Choosing a lot or a variant empties the last item of the range.
    f.Text3->setText("Z");
    // The modal list closes as soon as it opens. The action is reset at once, so later lists in
    // this test open normally.
    Browser::impostaAzioneModale([](Browser& b) { b.close(); });
    f.findChild<QPushButton*>("Command4")->click();
    Browser::impostaAzioneModale({});
    EXPECT_EQ(f.Text3->text(), "");

    // Excel: the open rows with their twelve columns; nothing selected, a message and no file.
    f.Option1->setChecked(true);
    // Collects the files that exports write while it lives. Its count shows whether the later
    // export wrote nothing.
    FogliEsportati fogli;
    emit f.ActiveBar22->ToolClick(&f.ActiveBar22->Tools(26));
    ASSERT_EQ(fogli.file.size(), 1);
    QProcess unzip;
    // An xlsx file is a zip archive. `unzip -p` prints the `sharedStrings.xml` part, which holds
    // the sheet's text cells, so the `unzip` command must be available.
    unzip.start("unzip", {"-p", fogli.file[0], "xl/sharedStrings.xml"});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    QXmlStreamReader s(unzip.readAllStandardOutput());
    QStringList testi;
    // Gathers every `<t>` element in document order. The first twelve are the headings, compared
    // case-insensitively with the column names.
    while (!s.atEnd())
        if (s.readNext() == QXmlStreamReader::StartElement && s.name() == QLatin1String("t"))
            testi << s.readElementText();
    const QStringList colonne{"RagioneSociale", "Citta",       "DataDocumento", "NumeroDocumento",
                              "NostroRif",      "CodArt",      "Descrizione",   "Qta",
                              "CodVariante",    "CodLotto",    "Annotazioni",   "Commento"};
    ASSERT_GE(testi.size(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(testi[i].toLower(), colonne[i].toLower());
    EXPECT_TRUE(testi.contains("Riga A"));
    EXPECT_FALSE(testi.contains("Riga B"));

    // An end date of 31 January excludes the order due on 20 March. The export finds no rows,
    // shows the message and writes no second file.
    f.Cal2->impostaValore({2026, 1, 31});
    RisposteProva r;
    emit f.ActiveBar22->ToolClick(&f.ActiveBar22->Tools(26));
    ASSERT_EQ(r.richieste.size(), 1);
    EXPECT_EQ(r.richieste[0].testo, "Nessun record trovato per l'esportazione");
    EXPECT_EQ(r.richieste[0].titolo, "Esportazione dati in Excel");
    EXPECT_EQ(fogli.file.size(), 1);
}

TEST_P(Stampe, SituazioneOrdiniAFornitore) {
    // A month ahead of 10 December would fall in the next year, so both end dates stay on today.
    SelezioneStampa::impostaOggi({2026, 12, 10});
    SituazioneOrdini f(objForm());
    f.setProperty("Tipo", "a Fornitore");
    EXPECT_EQ(f.windowTitle(), "Situazione Ordini a Fornitore");
    EXPECT_EQ(f.Label1->text(), "Fornitore");
    // For suppliers, the Excel tool, `Text6` and `Command6` are all disabled.
    EXPECT_FALSE(f.ActiveBar22->Tools(26).isEnabled());
    EXPECT_FALSE(f.Text6->isEnabled());
    EXPECT_FALSE(f.findChild<QPushButton*>("Command6")->isEnabled());
    // In December the end dates stay today.
    EXPECT_EQ(f.Cal2->valore(), QDate(2026, 12, 10));
    EXPECT_EQ(f.Cal4->valore(), QDate(2026, 12, 10));
    f.Check2->setChecked(true);
    anteprima(f, f.ActiveBar22);
    EXPECT_EQ(f.ultimaStampa().file, "\\Rpt\\Acquisti\\OrdiniAFornitore.rpt");
    // The one supplier order row: A, 7 ordered with none invoiced.
    EXPECT_EQ(report().numeroRighe(), 1);
    EXPECT_TRUE(report().html().contains("Fornitore Uno"));
}

TEST_P(Stampe, DispArticoliVariantiValorizzazioneEMovimenti) {
    magazzino();
    SelezioneStampa::impostaOggi({2026, 3, 15});
    DispArticoli f(objForm());
    EXPECT_EQ(f.windowTitle(), "Disponibilità articoli");
    // Opening: valuation, "Ultimo costo" ticked, both costs and the parties disabled.
    EXPECT_TRUE(f.Option1->isChecked());
    EXPECT_TRUE(f.Check1->isChecked());
    EXPECT_FALSE(f.Check1->isEnabled());
    EXPECT_FALSE(f.Check2->isEnabled());
    EXPECT_FALSE(f.Cal1->isEnabled());
    EXPECT_FALSE(f.Text8->isEnabled());
    EXPECT_EQ(f.Combo1->currentText(), "Qualunque");
    EXPECT_EQ(f.Combo1->count(), 4);

    anteprima(f, f.ActiveBar22);
    EXPECT_EQ(f.ultimaStampa().file, "\\Rpt\\Magazzino\\InventarioSint.rpt");
    EXPECT_EQ(f.ultimaStampa().titolo, "Stampa Inventario");
    EXPECT_EQ(f.ultimaStampa().formula, "");
    EXPECT_EQ(f.ultimaStampa().criterio,
              "Tutti gli articoli - a data: 15/03/2026 - Qta disponibile: Qualunque - ULTIMO COSTO");
    // The last cost is the price of the latest invoice, 40, received on 1 March.
    EXPECT_EQ(valore("SELECT CAST(CostoMedio AS INTEGER) FROM Temp_SituazLotti"), "40");
    EXPECT_TRUE(testoPdf().contains("Articolo A"));

    f.Option4->click();
    anteprima(f, f.ActiveBar22);
    // Quantity 9 is the sum traced in `situazione`. The lot is empty, not NULL.
    EXPECT_EQ(situazione(), "A||9|14|5");
    EXPECT_EQ(f.ultimaStampa().file, "\\Rpt\\Magazzino\\DispArticoli.rpt");
    EXPECT_EQ(f.ultimaStampa().titolo, "Stampa Disponibilità Varianti");
    EXPECT_EQ(f.ultimaStampa().formula, "");
    EXPECT_EQ(f.ultimaStampa().criterio,
              "Tutti gli articoli - Qta disponibile: Qualunque - Variante: - A data: 15/03/2026 - CodDep: ");
    EXPECT_EQ(report().numeroRighe(), 1);

    // "Costo medio" from before the first invoice: the plain mean of 10, 10 and 40.
    f.Option1->click();
    f.Check2->click();
    EXPECT_FALSE(f.Check1->isChecked());
    EXPECT_TRUE(f.Cal1->isEnabled());
    f.Cal1->impostaValore({2026, 1, 1});
    anteprima(f, f.ActiveBar22);
    // The mean of the prices 10, 10 and 40 is 60 / 3 = 20. Weighting them by quantities 1, 2 and 1
    // would give 70 / 4 = 17.5, stored as 17.
    EXPECT_EQ(valore("SELECT CAST(CostoMedio AS INTEGER) FROM Temp_SituazLotti"), "20");
    EXPECT_EQ(f.ultimaStampa().file, "\\Rpt\\Magazzino\\InventarioCosto.rpt");
    EXPECT_TRUE(f.ultimaStampa().criterio.contains(" - da data: 01/01/2026"));

    // Movements: only the date bounds; customer 12 gives its "VEND" and "SCON" movements.
    f.Option2->click();
    EXPECT_TRUE(f.Text8->isEnabled());
    f.Cal1->impostaValore({2026, 1, 1});
    f.Cal2->impostaValore({2026, 3, 31});
    anteprima(f, f.ActiveBar22);
    EXPECT_EQ(f.ultimaStampa().formula, "{MAG_Head.DataDoc}>=#01/01/2026# AND {MAG_Head.DataDoc}<=#03/31/2026#");
    // All seven movements fall between 1 January and 31 March: the load, three receipts, `VEND`,
    // `SMP` and `SCON`.
    EXPECT_EQ(report().numeroRighe(), 7);
    f.IDAnagCliente->setText("12");
    EXPECT_EQ(f.Text8->text(), "Rossi Mario");
    anteprima(f, f.ActiveBar22);
    // Customer 12 narrows the list to its two movements, `VEND` and `SCON`.
    EXPECT_EQ(report().numeroRighe(), 2);
    EXPECT_TRUE(report().html().contains("VEND"));
    EXPECT_TRUE(report().html().contains("SCON"));
    EXPECT_FALSE(report().html().contains("Fornitore Uno"));
    // No supplier while a customer is chosen; Backspace in the name drops the customer.
    Browser::impostaAzioneModale([](Browser&) { ADD_FAILURE() << "supplier list opened"; });
    f.findChild<QPushButton*>("Command10")->click();
    Browser::impostaAzioneModale({});
    QTest::keyClick(f.Text8, Qt::Key_Backspace);
    EXPECT_EQ(f.IDAnagCliente->text(), "");
    EXPECT_EQ(f.Text8->text(), "");

    // Back to the valuation: reason, variant, customer and supplier are emptied.
    f.Text4->setText("CAR");
    f.Text6->setText("V1");
    f.IDAnagFornitore->setText("20");
    f.Option1->click();
    EXPECT_EQ(f.Text4->text(), "");
    EXPECT_EQ(f.Text6->text(), "");
    EXPECT_EQ(f.IDAnagFornitore->text(), "");
    EXPECT_EQ(f.Text7->text(), "");

    // Lots: the lot situation; the template lists the lot.
    f.Cal2->impostaValore({2026, 3, 15});
    f.Option3->click();
    anteprima(f, f.ActiveBar22);
    // Only the load of 10 carries lot L1, so the lot row shows 10.
    EXPECT_EQ(situazione(), "A|L1|10|10|0");
    EXPECT_EQ(f.ultimaStampa().file, "\\Rpt\\Magazzino\\DispArtLotti.rpt");
    EXPECT_TRUE(testoPdf().contains("L1"));
}

// A failure while the scratch rows are computed is shown, opens no report and gives the tool back.
TEST_P(Stampe, DispArticoliGuastoNelCalcoloNonApreIlReport) {
    magazzino();
    // Makes every insert into the scratch table fail. The PostgreSQL branch uses a plpgsql trigger
    // function, the other engine a temporary trigger raising ABORT.
    if (GetParam() == Motore::PostgreSQL) {
        sql("CREATE FUNCTION guasto() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RAISE EXCEPTION 'guasto'; END$$");
        sql("CREATE TRIGGER guasto BEFORE INSERT ON Temp_SituazLotti FOR EACH ROW EXECUTE FUNCTION guasto()");
    } else {
        sql("CREATE TEMP TRIGGER guasto BEFORE INSERT ON Temp_SituazLotti BEGIN SELECT RAISE(ABORT, 'guasto'); END");
    }
    DispArticoli f(objForm());
    f.Option4->click();
    RisposteProva r;
    anteprima(f, f.ActiveBar22);
    // The failure reaches the user as one Box titled with the window name. Its text names the
    // handler `ActiveBar22_ToolClick`.
    ASSERT_EQ(r.richieste.size(), 1);
    EXPECT_EQ(r.richieste[0].tipo, Messaggi::Tipo::Box);
    EXPECT_EQ(r.richieste[0].titolo, "DispArticoli");
    EXPECT_TRUE(r.richieste[0].testo.contains("ActiveBar22_ToolClick")) << r.richieste[0].testo.toStdString();
    // No report opens, yet the print tool is enabled again.
    EXPECT_EQ(Report::aperta(), nullptr);
    EXPECT_TRUE(f.ActiveBar22->Tools(6).isEnabled());
}

TEST_P(Stampe, PropostaOrdFornitore) {
    SelezioneStampa::impostaOggi({2026, 3, 15});
    StatoOrdinativi f(objForm());
    EXPECT_EQ(f.windowTitle(), "Proposta Ord. Fornitore");
    QStringList etichette;
    for (const QLabel* l : f.findChildren<QLabel*>())
        etichette << l->text();
    EXPECT_TRUE(etichette.contains("Fornitore preferenziale")) << etichette.join('|').toStdString();
    // A row that a refused print must leave untouched. The read below shows it is still there.
    sql("INSERT INTO Temp_PropostaOrdFor (CodArt) VALUES ('PRIMA')");
    {
        RisposteProva r;
        f.Check2->setChecked(true);
        anteprima(f, f.ActiveBar22);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].testo, "Necessario almeno un valore per effettuare il filtro di selezione");
        EXPECT_EQ(r.richieste[0].titolo, "Necessario valore");
        EXPECT_EQ(r.richieste[0].tipo, Messaggi::Tipo::Avviso);
    }
    EXPECT_EQ(valore("SELECT CodArt FROM Temp_PropostaOrdFor"), "PRIMA");

    // Bill of materials of P: the parent first, then PA (2) and PB (0.5) in their sequence; no
    // stock, no orders, no loads.
    for (const char* art : {"P", "PA", "PB"})
        sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione) VALUES (:a, 1, :d)",
            {{"a", art}, {"d", QString("Articolo ") + art}});
    // Sequence 2 is inserted before sequence 1, so the expected order comes from `Sequenza`, not
    // from insertion.
    sql("INSERT INTO Distinta_Child (CodPadre, Sequenza, CodFiglio, Qta) VALUES ('P', 2, 'PB', 0.5)");
    sql("INSERT INTO Distinta_Child (CodPadre, Sequenza, CodFiglio, Qta) VALUES ('P', 1, 'PA', 2)");
    f.Text2->setText("P");
    anteprima(f, f.ActiveBar22);
    QStringList lette;
    // Reads the three rows in `Ordine` order. `QtaDB` is multiplied by 10 before truncation, so
    // 0.5 reads as 5 and 2 as 20. The parent's NULL reads as "NULL".
    for (int i = 0; i < 3; ++i)
        lette << valore("SELECT COALESCE(CodPadre, '-') || ':' || COALESCE(CodArt, '-') || ':' || "
                        "COALESCE(CAST(CAST(QtaDB * 10 AS INTEGER) AS VARCHAR(20)), 'NULL') || ':' || "
                        "CAST(Disponibilita AS INTEGER) || CAST(OrdinatoCliente AS INTEGER) || "
                        "CAST(OrdinatoFornitore AS INTEGER) || IDUltimoFornitore || "
                        "CAST(UltPrezzoAcquisto AS INTEGER) || ':' || DataUltAcquisto "
                        "FROM Temp_PropostaOrdFor ORDER BY Ordine LIMIT 1 OFFSET " + QString::number(i));
    // "00000" is zero stock, zero customer and supplier orders, supplier 0 and price 0. With no
    // load at all, the purchase date shows as today, 15 March.
    EXPECT_EQ(lette, QStringList({"P:-:NULL:00000:2026-03-15", "-:PA:20:00000:2026-03-15",
                                  "-:PB:5:00000:2026-03-15"}));
    EXPECT_EQ(f.ultimaStampa().file, "\\Rpt\\Acquisti\\PrOrdFor.rpt");
    EXPECT_EQ(f.ultimaStampa().titolo, "Stampa Proposta Ord. Fornitore");
    EXPECT_EQ(f.ultimaStampa().formula, "");
    EXPECT_EQ(f.ultimaStampa().criterio, "CodArt=P; ");
    EXPECT_EQ(report().numeroRighe(), 3);

    // Two loads on one day: the higher IDMovMag gives price and date; it has no party, so the
    // supplier is the earlier load's; a later load of quantity 0 is passed over.
    sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione) VALUES ('Q', 1, 'Articolo Q')");
    const struct {
        int id;
        QDate data;
        QVariant parte;
        double qta, importo;
    } carichi[] = {{30, {2026, 3, 1}, 20, 2, 30}, {31, {2026, 3, 1}, QVariant(), 4, 20}, {32, {2026, 3, 5}, QVariant(), 0, 0}};
    for (const auto& c : carichi) {
        sql("INSERT INTO MAG_Head (IDMovMag, CodCausale, DataDoc, IDAnagrafica) VALUES (:id, 'CAR', :d, :p)",
            {{"id", c.id}, {"d", c.data}, {"p", c.parte}});
        sql("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta, ImpRiga) VALUES (:id, 1, 'Q', :q, :i)",
            {{"id", c.id}, {"q", c.qta}, {"i", c.importo}});
    }
    f.Check2->setChecked(false);
    f.Text2->setText("Q");
    anteprima(f, f.ActiveBar22);
    EXPECT_EQ(valore("SELECT CAST(Disponibilita AS INTEGER) || '|' || IDUltimoFornitore || '|' || "
                     "CAST(UltPrezzoAcquisto AS INTEGER) || '|' || DataUltAcquisto FROM Temp_PropostaOrdFor"),
              "6|20|5|2026-03-01");
    EXPECT_EQ(valore("SELECT CAST(QtaDB AS INTEGER) FROM Temp_PropostaOrdFor"), "0")
        << "the selection by item data has no bill-of-materials quantity: 0, not blank";

    // The parent's code typed in another case finds its loads, as every code does.
    sql("INSERT INTO MAG_Head (IDMovMag, CodCausale, DataDoc) VALUES (40, 'CAR', :d)", {{"d", QDate(2026, 3, 2)}});
    sql("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta, ImpRiga) VALUES (40, 1, 'P', 3, 30)");
    f.Check2->setChecked(true);
    f.Text2->setText("p");
    anteprima(f, f.ActiveBar22);
    // `Ordine` 0 is the parent's row: stock 3, price 30 / 3 = 10, loaded on 2 March.
    EXPECT_EQ(valore("SELECT CAST(Disponibilita AS INTEGER) || '|' || CAST(UltPrezzoAcquisto AS INTEGER) || '|' || "
                     "DataUltAcquisto FROM Temp_PropostaOrdFor WHERE Ordine = 0"),
              "3|10|2026-03-02");

    // The bill-of-materials mode needs the parent's code.
    f.Text2->setText("");
    // A category without a parent code still fails the bill-of-materials check.
    f.Text3->setText("CAT");
    f.Check2->setChecked(true);
    RisposteProva r;
    anteprima(f, f.ActiveBar22);
    ASSERT_EQ(r.richieste.size(), 1);
    EXPECT_EQ(r.richieste[0].testo, "Necessario il codice articolo per la distinta base");
}

// Every template prints a PDF holding the fixture's item (its code as a word of its own, not
// the last word of a description such as "Articolo A") and the criterion.
TEST_P(Stampe, OgniModelloStampaUnPdf) {
    const struct {
        const char* file;
        const char* formula;
        const char* voce;
        const char* codice;
    } casi[] = {
        {"\\Rpt\\Magazzino\\InventarioCosto.rpt", "{Temp_SituazLotti.Qta}>0", "Articolo A", "A"},
        {"\\Rpt\\Magazzino\\InventarioSint.rpt", "", "Articolo A", "A"},
        {"\\Rpt\\Magazzino\\DispArticoli.rpt", "", "Articolo A", "A"},
        {"\\Rpt\\Magazzino\\DispArtLotti.rpt", "", "Articolo A", "A"},
        {"\\Rpt\\Magazzino\\MovMag.rpt", "{MAG_Head.TipoCliFor}=1", "Rossi Mario", "A"},
        {"\\Rpt\\Magazzino\\MovMagSint.rpt", "", "Articolo A", "A"},
        {"\\Rpt\\Vendite\\DettaglioDDT.rpt", "", "Riga B", "B"},
        {"\\Rpt\\Vendite\\OrdiniDaCliente.rpt", "{VEN_Footer.IDAgente}<>'0' AND {VEN_Rows.Qta}>0", "Riga C", "C"},
        {"\\Rpt\\Vendite\\OrdiniDaClienteSint.rpt", "", "Riga A", "A"},
        {"\\Rpt\\Acquisti\\OrdiniAFornitore.rpt", "", "Riga A", "A"},
        {"\\Rpt\\Acquisti\\PrOrdFor.rpt", "", "Articolo A", "A"},
    };
    // No window runs here, so `Temp_SituazLotti` and `Temp_PropostaOrdFor` get hand-written rows
    // that the templates read directly.
    magazzino();
    sql("INSERT INTO Temp_SituazLotti (CodArt, CodLotto, Qta, QtaOrdinata, QtaImpegnata, CostoMedio) "
        "VALUES ('A', '', 9, 14, 5, 40)");
    // The agent 5 on order 1 meets `OrdiniDaCliente`'s filter `IDAgente <> '0'`. `Qta > 0` then
    // drops the text row, leaving "Riga C" among the rows.
    sql("INSERT INTO VEN_Footer (IDDoc, IDagente) VALUES (1, 5)");
    sql("INSERT INTO Temp_PropostaOrdFor (Ordine, CodArt, Disponibilita) VALUES (1, 'A', 9)");
    for (const auto& c : casi) {
        SCOPED_TRACE(c.file);
        // Loads each template straight through the report instance, with that case's formula and a
        // fixed criterion to find in the text.
        Report::istanza()->LoadReport(c.file, "Stampa Prova", c.formula, "CRITERIO DI PROVA");
        ASSERT_NE(Report::aperta()->documento(), nullptr);
        const QString t = testoPdf();
        EXPECT_TRUE(t.contains(c.voce)) << t.toStdString();
        // The code must stand alone. It must not follow "Articolo " or "Riga ", nor touch a
        // letter, digit or dot on either side. The "A" at the end of "Articolo A" therefore does
        // not count.
        const QRegularExpression codice(QStringLiteral("(?<!Articolo )(?<!Riga )(?<![\\w.])%1(?![\\w.])")
                                            .arg(QLatin1String(c.codice)));
        EXPECT_TRUE(codice.match(t).hasMatch()) << t.toStdString();
        EXPECT_TRUE(t.contains("CRITERIO DI PROVA"));
    }
}

// The label sheet's positions in print order as "code:barcode".
static QStringList foglio(QN7Form& form) {
    QStringList r;
    // Reads the label positions in order, with the item code and barcode of the first column.
    RecordsetPtr rs = form.GetRecordset("SELECT Posizione, CodArt0, textcode0 FROM Report_MovBarCode ORDER BY Posizione");
    int attesa = 0;
    for (; !rs->Eof(); rs->MoveNext()) {
        // Positions must run 1, 2, 3 … with no gap. A skipped label shows as ":" because it has
        // neither code nor barcode.
        EXPECT_EQ(rs->Field(0).toInt(), ++attesa);
        r << rs->testo("CodArt0") + ":" + rs->testo("textcode0");
    }
    return r;
}

TEST_P(Stampe, EtichetteDiUnDocumentoDiUnMovimentoEDiUnArticolo) {
    RisposteProva risposte;
    sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodUnMisBase) VALUES ('A', 1, 'Articolo A', 'PZ')");
    sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodUnMisBase) VALUES ('C', 1, 'Articolo C', 'PZ')");
    sql("INSERT INTO Mag_BarCodeArticoli (CodArt, TextCode) VALUES ('A', '8001234567897')");
    // Type 12 from supplier 20: rows A with 2, B with 0 and C with 3. Item B has no master record,
    // and only A has a barcode.
    testa("ACQ_Head", 5, 12, 20, "000005", {2026, 5, 1}, {});
    riga("ACQ_Rows", 5, 1, "A", 2, 0);
    riga("ACQ_Rows", 5, 2, "B", 0, 0);
    riga("ACQ_Rows", 5, 3, "C", 3, 0);
    StampaEtichette f(objForm());
    EXPECT_EQ(f.windowTitle(), "Stampa etichette");
    EXPECT_TRUE(f.Option1->isChecked());
    EXPECT_EQ(f.Label1->text(), "IDDoc");
    // The two count fields start at 1 and 0.
    EXPECT_EQ(f.Text4->text(), "1");
    EXPECT_EQ(f.Text2->text(), "0");

    // Neither key nor item.
    anteprima(f, f.ActiveBar22);
    ASSERT_EQ(risposte.richieste.size(), 1);
    EXPECT_EQ(risposte.richieste[0].testo, "Inserire 'IDDoc' oppure un articolo di cui stampare l'etichetta");
    risposte.richieste.clear();

    f.Text1->setText("5");
    f.Text2->setText("4");
    anteprima(f, f.ActiveBar22);
    EXPECT_TRUE(risposte.richieste.isEmpty()) << risposte.richieste.value(0).testo.toStdString();
    // Four skipped positions, then two labels for A's quantity 2 with its barcode and three for
    // C's 3 without one. B's quantity 0 gives none, for 4 + 2 + 3 = 9.
    EXPECT_EQ(foglio(form), QStringList({":", ":", ":", ":", "A:8001234567897", "A:8001234567897", "C:", "C:", "C:"}));
    EXPECT_EQ(conta("SELECT CodArt FROM Report_Articoli"), 5);
    EXPECT_EQ(f.ultimaStampa().titolo, "Stampa Etichette");
    EXPECT_EQ(f.ultimaStampa().formula, "");
    EXPECT_EQ(f.ultimaStampa().criterio, "");
    EXPECT_EQ(report().numeroRighe(), 9);
    // The sheet: one page of 24 labels, the skipped ones and those past the last blank.
    const FoglioEtichette::Formato formato =
        *ModelloReport::carica(Impostazioni::percorso("Rpt/Magazzino/MovBarCode.rpt")).etichette;
    const TestoPdf pdf(Report::aperta()->pdf());
    EXPECT_EQ(pdf.pagine(), 1);
    const QStringList celle = pdf.etichette(formato, 1);
    const QString a = "A Articolo A 8001234567897";
    const QString c = "C Articolo C";
    // The page holds 24 cells: the 9 positions above, then 15 empty ones.
    EXPECT_EQ(celle, QStringList({"", "", "", "", a, a, c, c, c}) + QStringList(15, ""));
    EXPECT_TRUE(f.ActiveBar22->Tools(6).isEnabled());

    // Counts that are not numbers: the message, the sheet as it was.
    f.Text4->setText("abc");
    anteprima(f, f.ActiveBar22);
    ASSERT_EQ(risposte.richieste.size(), 1);
    EXPECT_EQ(risposte.richieste[0].testo, "'N° copie', 'N° etichette da saltare' devono avere un valore numerico");
    // A refused print leaves the previous 9 positions in `Report_MovBarCode`.
    EXPECT_EQ(foglio(form).size(), 9);
    risposte.richieste.clear();
    f.Text4->setText("1");
    f.Text2->setText("40000");
    anteprima(f, f.ActiveBar22);
    ASSERT_EQ(risposte.richieste.size(), 1);
    // The count check runs before any sheet is built, so the sheet stays at 9.
    EXPECT_EQ(risposte.richieste[0].testo, "Numero di etichette troppo elevato (massimo 32767)");
    EXPECT_EQ(foglio(form).size(), 9);
    risposte.richieste.clear();
    f.Text2->setText("0");

    // A key that names no received document.
    f.Text1->setText("999");
    anteprima(f, f.ActiveBar22);
    ASSERT_EQ(risposte.richieste.size(), 1);
    EXPECT_EQ(risposte.richieste[0].tipo, Messaggi::Tipo::Box);
    EXPECT_EQ(risposte.richieste[0].titolo, "Documento inesistente");
    EXPECT_EQ(risposte.richieste[0].intestazione, "Documento non trovato");
    // Key 999 matches no received invoice or delivery note, so a Box names the missing document.
    EXPECT_EQ(risposte.richieste[0].testo, "Non esiste una fattura/DDT ricevuto con IDDoc inserito");
    risposte.richieste.clear();

    // A movement: halves to the even count, NULL and negative quantities give none.
    sql("INSERT INTO MAG_Head (IDMovMag, CodCausale, CodDep) VALUES (7, 'SCAR', 'MAG1')");
    // Quantities 2.5 and 3.5 round half to even, to 2 and 4. NULL and −2 give no labels, for 2 + 4
    // = 6.
    for (const auto& [nr, qta] : {std::pair{1, QVariant(2.5)}, {2, QVariant(3.5)}, {3, QVariant()}, {4, QVariant(-2)}})
        sql("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta) VALUES (7, :r, 'C', :q)", {{"r", nr}, {"q", qta}});
    f.Option2->setChecked(true);
    EXPECT_EQ(f.Label1->text(), "IDMovMag");
    f.Text1->setText("7");
    anteprima(f, f.ActiveBar22);
    EXPECT_TRUE(risposte.richieste.isEmpty()) << risposte.richieste.value(0).testo.toStdString();
    EXPECT_EQ(foglio(form).size(), 6);
    // A document whose rows give no label.
    sql("UPDATE MAG_Rows SET Qta = 0 WHERE IDMovMag = 7");
    anteprima(f, f.ActiveBar22);
    ASSERT_EQ(risposte.richieste.size(), 1);
    EXPECT_EQ(risposte.richieste[0].tipo, Messaggi::Tipo::Attenzione);
    EXPECT_EQ(risposte.richieste[0].titolo, "Stampa etichette");
    EXPECT_EQ(risposte.richieste[0].testo, "Nessuna etichetta da stampare per il documento");
    EXPECT_TRUE(f.ActiveBar22->Tools(6).isEnabled());
    risposte.richieste.clear();

    // Letters vanish from the key; a single item's copies.
    f.Text1->setText("7x");
    // Typing "7x" leaves the key field empty, not "7".
    EXPECT_EQ(f.Text1->text(), "");
    f.Text3->setText("A");
    f.Text4->setText("3");
    // With no key, the single item A is printed three times, each with its barcode.
    anteprima(f, f.ActiveBar22);
    EXPECT_TRUE(risposte.richieste.isEmpty()) << risposte.richieste.value(0).testo.toStdString();
    EXPECT_EQ(foglio(form), QStringList({"A:8001234567897", "A:8001234567897", "A:8001234567897"}));
    EXPECT_EQ(conta("SELECT CodArt FROM Report_Articoli"), 6) << "a single item leaves the movement's labels";
}

// Each `TEST_P` above runs once per engine parameter registered here. `GetParam()` reports which
// `Motore` is in use.
MOTORI_PROVA(Stampe);

} // namespace
