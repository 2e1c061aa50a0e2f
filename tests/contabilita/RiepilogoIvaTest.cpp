/*
 * Tests for the VAT summary window and the deferred-print window, driven through their widgets
 * against a test database. A pure check covers the period bounds; the Iva fixture seeds sales and
 * purchase documents and then reads the window's totals and the HTML of the report it opens. The
 * Differite fixture seeds invoices and checks which document keys the window writes into
 * Report_IdFatture. Both fixtures pin today's date to 31/03/2025 in SetUp. In TearDown they close
 * any open report and flush deferred deletes before resetting that date.
 */
#include "ActiveBar.h"
#include "CasellaData.h"
#include "Globali.h"
#include "Impostazioni.h"
#include "OperazioniDifferite.h"
#include "DocumentoReport.h"
#include "ProvaFinestre.h"
#include "Report.h"
#include "RiepilogoIva.h"

#include <QComboBox>
#include <QFile>
#include <QTest>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// Indexes count from 0 in both modes: quarter 3 is October to December and month 11 is December.
// The two February rows check the leap year: index 1 ends on 29/02 in 2024 and on 28/02 in 2025.
TEST(RiepilogoIva, PeriodiTrimestraliEMensili) {
    const struct {
        int anno;
        bool trimestrale;
        int indice;
        QDate dal, al;
    } casi[] = {
        {2025, true, 0, {2025, 1, 1}, {2025, 3, 31}},   {2025, true, 1, {2025, 4, 1}, {2025, 6, 30}},
        {2025, true, 3, {2025, 10, 1}, {2025, 12, 31}}, {2024, false, 1, {2024, 2, 1}, {2024, 2, 29}},
        {2025, false, 1, {2025, 2, 1}, {2025, 2, 28}},  {2025, false, 10, {2025, 11, 1}, {2025, 11, 30}},
        {2025, false, 11, {2025, 12, 1}, {2025, 12, 31}},
    };
    for (const auto& c : casi) {
        const RiepilogoIva::Periodo p = RiepilogoIva::periodo(c.anno, c.trimestrale, c.indice);
        // The streamed year and index name the failing row of the table.
        EXPECT_EQ(p.dal, c.dal) << c.anno << " " << c.indice;
        EXPECT_EQ(p.al, c.al) << c.anno << " " << c.indice;
    }
}

// Sales: invoice 220 (31/03), credit note -22 (10/02), accompanying invoice 44 (05/01), April's
// invoice 1000 and a delivery note; purchases: received invoice 110, received credit note -11 and
// a received delivery note. Footers carry code 22 with its taxable and VAT.
class Iva : public ProvaFinestre {
protected:
    void SetUp() override {
        ProvaFinestre::SetUp();
        // Today on 31/03/2025 makes the window open on 2025 and its first quarter, which the first
        // test relies on.
        SelezioneStampa::impostaOggi({2025, 3, 31});
        for (const char* m : {"Rpt/Contabilita/RegVendite.rpt", "Rpt/Contabilita/RegAcquisti.rpt"})
            ASSERT_TRUE(copiaModello(QString::fromLatin1(m))) << m;
        sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, PartitaIva, Cliente, Fornitore) VALUES "
            "(12, 'Rossi Srl', '01234567890', 1, 1)");
        // The table is emptied first so exactly one row, quarterly, is read as the periodicity.
        sql("DELETE FROM SCAD_ParametriIVA");
        sql("INSERT INTO SCAD_ParametriIVA (IVATrimestrale) VALUES (1)");
        // By date, VEN 1, 2, 3 and 5 and ACQ 1, 2 and 3 fall in the first quarter. VEN 4 on 01/04
        // falls in the second.
        documento("VEN", 1, 4, {2025, 3, 31}, 1000, 220);
        documento("VEN", 2, 5, {2025, 2, 10}, 100, -22);
        documento("VEN", 3, 22, {2025, 1, 5}, 200, 44);
        documento("VEN", 4, 4, {2025, 4, 1}, 5000, 1000);
        documento("VEN", 5, 3, {2025, 2, 1}, 250, 50);
        documento("ACQ", 1, 13, {2025, 1, 15}, 500, 110);
        documento("ACQ", 2, 25, {2025, 3, 1}, 50, -11);
        documento("ACQ", 3, 12, {2025, 1, 20}, 150, 30);
    }
    void TearDown() override {
        // The viewer is closed and its deferred deletion delivered here, so the next test starts
        // with Report::aperta() empty.
        if (Report* r = Report::aperta())
            r->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SelezioneStampa::impostaOggi({});
        ProvaFinestre::TearDown();
    }
    void sql(const QString& s, const Parametri& p = {}) { form.EseguiQuery(s, p); }
    // A document with its totals and one row at code 22; its footer holds code 22 with the taxable
    // and the VAT as positive amounts (a credit note's VAT is negative in the head only), except for
    // the received credit note, whose footer keeps the code alone.
    void documento(const QString& lato, int id, int tipo, QDate data, double imponibile, double imposta) {
        // The row always stores the VAT as a positive amount, so the credit note's -22 is written
        // as 22.
        sql("INSERT INTO " + lato + "_Rows (IDDoc, IDRiga, CodIVA, Imponibile, Imposta) VALUES (:id, 1, '22', :i, :v)",
            {{"id", id}, {"i", imponibile}, {"v", std::abs(imposta)}});
        // NumeroDocumento is the key padded to six digits, e.g. 3 gives "000003". TotDocumento
        // adds the VAT's absolute value, e.g. the credit note's head totals 100 + 22 = 122.
        sql("INSERT INTO " + lato + "_Head (IDDoc, TipoDocumento, IDAnagrafica, NumeroDocumento, DataDocumento, "
            "TotImponibile, TotImposta, TotDocumento) VALUES (:id, :t, 12, :n, :d, :i, :v, :tot)",
            {{"id", id}, {"t", tipo}, {"n", QString("%1").arg(id, 6, 10, QChar('0'))}, {"d", data},
             {"i", imponibile}, {"v", imposta}, {"tot", imponibile + std::abs(imposta)}});
        // Kind 25 is the received credit note, whose footer carries only the code, so the register
        // lists it with no split per code.
        if (tipo == 25)
            sql("INSERT INTO ACQ_Footer (IDDoc, CodIVA1) VALUES (:id, '22')", {{"id", id}});
        else
            sql("INSERT INTO " + lato + "_Footer (IDDoc, CodIVA1, Imponibile1, Aliquota1) VALUES (:id, '22', :i, :v)",
                {{"id", id}, {"i", imponibile}, {"v", std::abs(imposta)}});
    }
    // Emits the click of tool index 6 as the toolbar would. In these tests that opens the report
    // preview and fills ultimaStampa().
    static void anteprima(RiepilogoIva& f) { emit f.ActiveBar22->ToolClick(&f.ActiveBar22->Tools(6)); }
    // Setting the text alone changes nothing. The FocusOut sent synchronously is what makes the
    // window take the new year, as the monthly test checks before and after.
    static void nuovoAnno(RiepilogoIva& f, const QString& anno) {
        f.Combo2->setCurrentText(anno);
        QFocusEvent uscita(QEvent::FocusOut);
        QCoreApplication::sendEvent(f.Combo2, &uscita);
    }
    // setCurrentIndex does not emit activated in Qt, so the signal the window listens to is
    // emitted by hand.
    static void periodo(RiepilogoIva& f, int indice) {
        f.Combo1->setCurrentIndex(indice);
        emit f.Combo1->activated(indice);
    }
    // Returns the document of the viewer opened by the last preview.
    static const DocumentoReport& report() {
        Report* r = Report::aperta();
        EXPECT_NE(r, nullptr);
        EXPECT_NE(r->documento(), nullptr);
        return *r->documento();
    }
};

TEST_P(Iva, TrimestreConNoteDiCreditoERegistri) {
    RiepilogoIva f(objForm());
    EXPECT_EQ(f.windowTitle(), "Riepilogo IVA");
    // Five years are offered, newest first, starting from today's year.
    ASSERT_EQ(f.Combo2->count(), 5);
    EXPECT_EQ(f.Combo2->itemText(0), "2025");
    EXPECT_EQ(f.Combo2->itemText(1), "2024");
    EXPECT_EQ(f.Label1->text(), "Periodo (IVA TRIMESTRALE)");
    ASSERT_EQ(f.Combo1->count(), 4);
    EXPECT_EQ(f.Combo1->currentText(), "Gennaio-Marzo");
    EXPECT_TRUE(f.Option1->isChecked());
    // Sales VAT for the quarter: 220 - 22 + 44 = 242, leaving out the delivery note and April.
    // Purchases: 110 - 11 = 99. The difference 99 - 242 = -143 is shown in red.
    EXPECT_EQ(f.Text2->text(), "€ 242,00");
    EXPECT_EQ(f.Text1->text(), "€ 99,00");
    EXPECT_EQ(f.Text3->text(), "-€ 143,00");
    EXPECT_EQ(f.Text3->palette().color(QPalette::Text), QColor(255, 0, 0));

    // The second quarter holds April's invoice alone.
    periodo(f, 1);
    // The second quarter holds only VEN 4 (VAT 1000) and no purchases, shown as "€ 00,00".
    EXPECT_EQ(f.Text2->text(), "€ 1000,00");
    EXPECT_EQ(f.Text1->text(), "€ 00,00");
    // The third quarter is empty on both sides. A zero difference is shown in green, not red.
    periodo(f, 2);
    EXPECT_EQ(f.Text3->text(), "€ 00,00");
    EXPECT_EQ(f.Text3->palette().color(QPalette::Text), QColor(0, 192, 0));

    // A second code in a later slot of the accompanying invoice: each document lists its filled
    // slots in order, a credit note's negated.
    sql("UPDATE VEN_Footer SET CodIVA3 = '4', Imponibile3 = 10, Aliquota3 = 0.4 WHERE IDDoc = 3");
    periodo(f, 0);
    // Option2 selects the sales register, whose layout is RegVendite.rpt.
    f.Option2->setChecked(true);
    anteprima(f);
    EXPECT_EQ(f.ultimaStampa().file, "\\Rpt\\Contabilita\\RegVendite.rpt");
    EXPECT_EQ(f.ultimaStampa().titolo, "Registro IVA vendite");
    // The formula writes dates as month/day/year between # signs, while the criterion shown to the
    // user is day/month/year.
    EXPECT_EQ(f.ultimaStampa().formula,
              "{VEN_Head.DataDocumento} >= #01/01/2025# AND {VEN_Head.DataDocumento} <= #03/31/2025#");
    EXPECT_EQ(f.ultimaStampa().criterio, "Data registrazione dal 01/01/2025 al 31/03/2025");
    EXPECT_EQ(report().numeroRighe(), 3) << "kinds 4, 5 and 22; not the delivery note nor April";
    QString html = report().html();
    EXPECT_TRUE(html.contains("Nota di credito"));
    EXPECT_TRUE(html.contains("-100,00")) << "the credit note's taxable counts negative";
    // Per code 22: 1000 - 100 + 200 taxable, 220 - 22 + 44 VAT; the period's VAT 242.
    EXPECT_TRUE(html.contains("1.100,00") || html.contains("1100,00")) << html.toStdString();
    EXPECT_EQ(html.count("242,00"), 2) << "per code and in the totals";
    EXPECT_TRUE(html.contains("22: 200,00 / 44,00<br>4: 10,00 / 0,40<br></td>")) << html.toStdString();
    EXPECT_TRUE(html.contains("22: -100,00 / -22,00<br></td>"));
    EXPECT_TRUE(html.contains("<td>4</td><td></td><td class=\"numero\">10,00</td><td class=\"numero\">0,40</td>"));

    // Option1 selects the purchases register, RegAcquisti.rpt, with the same quarter.
    f.Option1->setChecked(true);
    anteprima(f);
    EXPECT_EQ(f.ultimaStampa().file, "\\Rpt\\Contabilita\\RegAcquisti.rpt");
    EXPECT_EQ(f.ultimaStampa().formula,
              "{ACQ_Head.DataDocumento} >= #01/01/2025# AND {ACQ_Head.DataDocumento} <= #03/31/2025#");
    EXPECT_EQ(report().numeroRighe(), 2) << "kinds 13 and 25; not the received delivery note";
    html = report().html();
    EXPECT_TRUE(html.contains("Note di credito ricevute"));
    EXPECT_TRUE(html.contains("-11,00"));
    // The period's purchase VAT is 110 - 11 = 99.
    EXPECT_TRUE(html.contains("99,00")) << "the period's VAT";
    EXPECT_TRUE(html.contains("22: 500,00 / 110,00<br></td>"));
    EXPECT_FALSE(html.contains("22:  /")) << "a received credit note shows no split per code";
}

TEST_P(Iva, MensileFebbraioBisestileEPeriodicitaAssente) {
    // With IVATrimestrale at 0 the window offers twelve months.
    sql("UPDATE SCAD_ParametriIVA SET IVATrimestrale = 0");
    // The 29/02/2024 invoice exists only in 2024, so it shows up only once the year really
    // changes.
    documento("VEN", 6, 4, {2024, 2, 29}, 100, 22);
    {
        RiepilogoIva f(objForm());
        EXPECT_EQ(f.Label1->text(), "Periodo (IVA MENSILE)");
        ASSERT_EQ(f.Combo1->count(), 12);
        EXPECT_EQ(f.Combo1->itemText(1), "Febbraio");
        periodo(f, 1);
        // February 2025 holds only VEN 2, the credit note, whose VAT counts as -22.
        EXPECT_EQ(f.Text2->text(), "-€ 22,00") << "February 2025: the credit note";
        // A new year counts only once the year box is left.
        f.Combo2->setCurrentText("2024");
        // The period still ends on 28/02/2025 because the year box has not lost focus yet.
        EXPECT_EQ(f.periodoScelto().al, QDate(2025, 2, 28));
        nuovoAnno(f, "2024");
        EXPECT_EQ(f.periodoScelto().dal, QDate(2024, 2, 1));
        EXPECT_EQ(f.periodoScelto().al, QDate(2024, 2, 29));
        EXPECT_EQ(f.Text2->text(), "€ 22,00") << "the invoice of 29 February";
    }
    // No periodicity stored: monthly.
    sql("DELETE FROM SCAD_ParametriIVA");
    RiepilogoIva f(objForm());
    EXPECT_EQ(f.Combo1->count(), 12);
    EXPECT_EQ(f.Combo1->currentText(), "Gennaio");
}

// The collection and shipping costs, which the footers' slots leave out and the head totals
// hold, are in each register's summary under the company's expense code, with their VAT as each
// document was saved: the summary's lines add up to the period's totals. Besides the fixture's
// documents: an invoice of 822,00 at 22 with 5,00 of collection costs, a credit note of 100,00
// with 2,25, an accompanying invoice of 100,00 with 2,00 + 3,00 of shipping costs, and a
// received invoice of 822,00 with 5,00.
TEST_P(Iva, IlRiepilogoPerCodiceComprendeLeSpeseEDaITotali) {
    // Codes 22 and 10 are added to TAB_IVA when missing, with a rate equal to the code's number.
    for (const char* c : {"22", "10"})
        if (conta("SELECT * FROM TAB_IVA WHERE CodIVA = :c", {{"c", c}}) == 0)
            sql("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES (:c, :d, :p)",
                {{"c", c}, {"d", QString("Aliquota %1").arg(c)}, {"p", QString(c).toInt()}});
    // For code 22, sales taxable is 1100 from the fixture plus 827 - 102,25 + 105 = 1929,75. Sales
    // VAT is 242 + 181,94 - 22,50 + 23,10 = 424,54. For code 10, the costs 5 - 2,25 + 5 give 7,75,
    // and their VAT 0,50 - 0,23 + 0,50 gives 0,77.
    const struct {
        const char* codice;
        double ivaFattura, ivaNota, ivaAccompagnatoria; // the costs' VAT as saved at the code's rate
        const char* vendite;
        const char* acquisti;
    } casi[] = {
        {"22", 1.10, 0.50, 1.10, "22 1929,75 424,54", "22 1327,00 291,94 |  -50,00 -11,00"},
        // At 10 %: the credit note's 0,225 is rounded half away from zero.
        {"10", 0.50, 0.23, 0.50, "10 7,75 0,77 | 22 1922,00 422,84", "10 5,00 0,50 | 22 1322,00 290,84 |  -50,00 -11,00"},
    };
    // Parses an Italian amount, e.g. "1.929,75" becomes "1929,75", then 1929.75.
    const auto numero = [](QString t) { return t.remove('.').replace(',', '.').toDouble(); };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.codice);
        // The company's expense code is switched for each case, so the costs are summed under 22
        // in the first case and under 10 in the second.
        sql("UPDATE TAB_ParametriAzienda SET CodIVABolli = :c", {{"c", c.codice}});
        // Documents from 6 up are deleted so the second case starts again from the fixture's
        // documents alone.
        for (const char* lato : {"VEN", "ACQ"})
            for (const char* tabella : {"_Head", "_Footer", "_Rows"})
                sql(QString("DELETE FROM %1%2 WHERE IDDoc >= 6").arg(lato, tabella));
        documento("VEN", 6, 4, {2025, 3, 15}, 822, 180.84);
        documento("VEN", 7, 5, {2025, 3, 16}, 100, -22);
        documento("VEN", 8, 22, {2025, 3, 17}, 100, 22);
        documento("ACQ", 6, 13, {2025, 3, 18}, 822, 180.84);
        // The head totals include the costs: 822 + 5 = 827. The credit note's head is 100 + 2,25
        // with its VAT negated. The accompanying invoice's head is 100 + 2 + 3 = 105.
        const struct {
            const char* lato;
            int id;
            double incasso, sped, imponibile, imposta;
        } spese[] = {
            {"VEN", 6, 5, 0, 827, 180.84 + c.ivaFattura},
            {"VEN", 7, 2.25, 0, 102.25, -(22 + c.ivaNota)},
            {"VEN", 8, 2, 3, 105, 22 + c.ivaAccompagnatoria},
            {"ACQ", 6, 5, 0, 827, 180.84 + c.ivaFattura},
        };
        for (const auto& s : spese) {
            sql(QString("UPDATE %1_Footer SET SpeseIncasso = :i, SpeseSped = :s WHERE IDDoc = :id").arg(s.lato),
                {{"i", s.incasso}, {"s", s.sped}, {"id", s.id}});
            sql(QString("UPDATE %1_Head SET TotImponibile = :i, TotImposta = :v WHERE IDDoc = :id").arg(s.lato),
                {{"i", s.imponibile}, {"v", s.imposta}, {"id", s.id}});
        }

        // The window is built after the data is set, so its first preview reads the updated heads.
        RiepilogoIva f(objForm());
        // Sales are checked first, then purchases, each compared with its own expected string.
        for (QRadioButton* registro : {f.Option2, f.Option1}) {
            SCOPED_TRACE(registro->text().toStdString());
            registro->setChecked(true);
            anteprima(f);
            const QString html = report().html();
            // The summary's lines: code, description, taxable, VAT.
            static const QRegularExpression riga(
                R"(<tr><td>([^<]*)</td><td>[^<]*</td><td class="numero">([^<]*)</td><td class="numero">([^<]*)</td></tr>)");
            QStringList righe;
            double imponibile = 0, imposta = 0;
            for (auto it = riga.globalMatch(html); it.hasNext();) {
                const auto m = it.next();
                // Dots are removed so the expected strings do not depend on thousands separators.
                righe << QString("%1 %2 %3").arg(m.captured(1), QString(m.captured(2)).remove('.'),
                                                 QString(m.captured(3)).remove('.'));
                imponibile += numero(m.captured(2));
                imposta += numero(m.captured(3));
            }
            // The purchases' last line has an empty code: the received credit note's -50 and -11
            // with no slot per code.
            EXPECT_EQ(righe.join(" | ").toStdString(), registro == f.Option2 ? c.vendite : c.acquisti) << html.toStdString();
            const auto totali = QRegularExpression(
                                    R"(Totali del periodo</td><td[^>]*>([^<]*)</td><td[^>]*>([^<]*)</td>)")
                                    .match(html);
            ASSERT_TRUE(totali.hasMatch()) << html.toStdString();
            // The summary lines must add up to the "Totali del periodo" row within a tenth of a
            // cent.
            EXPECT_NEAR(imponibile, numero(totali.captured(1)), 0.001);
            EXPECT_NEAR(imposta, numero(totali.captured(2)), 0.001);
        }
    }
}

// Invoices 000001 (10/01, customer 12, item A), 000002 (10/02, customer 13, item B), 000003
// (10/03, customer 12, item B) and an accompanying invoice 000001, all of 2025; a stray file
// beside the layouts.
class Differite : public ProvaFinestre {
protected:
    void SetUp() override {
        ProvaFinestre::SetUp();
        SelezioneStampa::impostaOggi({2025, 3, 31});
        // Only Fattura.rpt is copied. The empty leggimi.txt placed beside it checks that only
        // report files are offered.
        ASSERT_TRUE(copiaModello("Rpt/Fincati/FattureEmesse/Fattura.rpt"));
        QFile leggimi(Impostazioni::percorso("Rpt/Fincati/FattureEmesse/leggimi.txt"));
        ASSERT_TRUE(leggimi.open(QIODevice::WriteOnly));
        sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente) VALUES (12, 'Rossi Srl', 1)");
        sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente) VALUES (13, 'Bianchi Snc', 1)");
        fattura(1, 4, "000001", {2025, 1, 10}, 12, "A");
        fattura(2, 4, "000002", {2025, 2, 10}, 13, "B");
        fattura(3, 4, "000003", {2025, 3, 10}, 12, "B");
        // The accompanying invoice reuses number 000001 with kind 22, so only the kind tells it
        // apart from invoice 1.
        fattura(4, 22, "000001", {2025, 1, 11}, 12, "A");
    }
    void TearDown() override {
        if (Report* r = Report::aperta())
            r->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SelezioneStampa::impostaOggi({});
        // The stray file is removed because the fixture wrote it outside the copied layouts.
        QFile::remove(Impostazioni::percorso("Rpt/Fincati/FattureEmesse/leggimi.txt"));
        ProvaFinestre::TearDown();
    }
    void sql(const QString& s, const Parametri& p = {}) { form.EseguiQuery(s, p); }
    // Heads without totals, empty footers and a single row are enough, since the window only
    // selects keys and the test checks those keys.
    void fattura(int id, int tipo, const char* numero, QDate data, int cliente, const char* articolo) {
        sql("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica, NumeroDocumento, DataDocumento) "
            "VALUES (:id, :t, :c, :n, :d)",
            {{"id", id}, {"t", tipo}, {"c", cliente}, {"n", numero}, {"d", data}});
        sql("INSERT INTO VEN_Footer (IDDoc) VALUES (:id)", {{"id", id}});
        sql("INSERT INTO VEN_Rows (IDDoc, IDRiga, CodArt, Qta) VALUES (:id, 1, :a, 1)", {{"id", id}, {"a", articolo}});
    }
    // Reads the keys the window wrote, in key order and joined by commas, e.g. "1,3". It returns
    // "" when the table is empty.
    QString lista() {
        QStringList l;
        RecordsetPtr rs = form.GetRecordset("SELECT IDDoc FROM Report_IdFatture ORDER BY IDDoc");
        for (; !rs->Eof(); rs->MoveNext())
            l << rs->Field(0).toString();
        return l.join(',');
    }
    static void anteprima(OperazioniDifferite& f) { emit f.ActiveBar22->ToolClick(&f.ActiveBar22->Tools(6)); }
};

TEST_P(Differite, NumeriClienteArticoloELaListaDiStampa) {
    OperazioniDifferite f(objForm());
    EXPECT_EQ(f.windowTitle(), "Operazioni differite");
    EXPECT_EQ(f.Combo1->currentText(), "Fatture a Cliente");
    ASSERT_EQ(f.Combo2->count(), 1) << "only the report templates of the folder";
    EXPECT_EQ(f.Combo2->currentText(), "Fattura.rpt");
    // The default range runs from 1 January of today's year to today.
    EXPECT_EQ(f.Cal1->valore(), QDate(2025, 1, 1));
    EXPECT_EQ(f.Cal2->valore(), QDate(2025, 3, 31));

    // One bound only: the message, the list untouched.
    sql("INSERT INTO Report_IdFatture (IDDoc) VALUES (99)");
    f.Text2->setText("000001");
    {
        RisposteProva r;
        anteprima(f);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].testo, "Inserire entrambi gli estremi per il Numero Documento");
    }
    EXPECT_EQ(lista(), "99");

    f.Text3->setText("000003");
    f.TextIDAnag->setText("12");
    EXPECT_EQ(f.Text1->text(), "Rossi Srl");
    anteprima(f);
    // Numbers 000001 to 000003 of customer 12 give invoices 1 and 3. Invoice 2 belongs to customer
    // 13.
    EXPECT_EQ(lista(), "1,3");
    EXPECT_EQ(f.ultimaStampa().file, "\\Rpt\\Fincati\\FattureEmesse\\Fattura.rpt");
    EXPECT_EQ(f.ultimaStampa().titolo, "Stampa differita Fatture a Cliente");
    // The formula stays empty: the selection reaches the report through Report_IdFatture.
    EXPECT_EQ(f.ultimaStampa().formula, "");
    ASSERT_NE(Report::aperta(), nullptr);
    EXPECT_EQ(Report::aperta()->documento()->titolo(), "differita Fatture a Cliente");
    EXPECT_EQ(Report::aperta()->documento()->numeroRighe(), 2);

    f.Text4->setText("B");
    anteprima(f);
    // Item B within the same bounds and customer leaves only invoice 3.
    EXPECT_EQ(lista(), "3");
    // The customer's name emptied: no customer condition, though the key stays.
    QTest::keyClick(f.Text1, Qt::Key_Backspace);
    EXPECT_EQ(f.TextIDAnag->text(), "12");
    anteprima(f);
    // Without the customer condition, item B matches invoices 2 and 3.
    EXPECT_EQ(lista(), "2,3");
    // A first number above the last: nothing listed.
    f.Text2->setText("000003");
    f.Text3->setText("000001");
    anteprima(f);
    EXPECT_EQ(lista(), "");

    Report::aperta()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(lista(), "") << "closing the viewer empties the list";

    // Accompanying invoices offer the same layout file.
    f.Combo1->setCurrentText("Fatture Accompagnatorie");
    EXPECT_EQ(f.Combo2->currentText(), "Fattura.rpt");
    f.Text2->clear();
    f.Text3->clear();
    f.Text4->clear();
    anteprima(f);
    // Only key 4 is listed, since the bounds, item and customer no longer filter and the kind now
    // is 22.
    EXPECT_EQ(lista(), "4");

    // A kind without layouts (none copied beside this program) says so and prints nothing.
    f.Combo1->setCurrentText("DDT Emessi");
    // No layouts were copied for delivery notes, so the list is empty and the preview only shows
    // the message.
    ASSERT_EQ(f.Combo2->count(), 0);
    {
        RisposteProva r;
        anteprima(f);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].testo, "Nessun fincato di stampa disponibile");
    }
}

MOTORI_PROVA(Iva);
MOTORI_PROVA(Differite);

} // namespace
