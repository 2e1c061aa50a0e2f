#include "ActiveBar.h"
#include "Globali.h"
#include "DocumentoReport.h"
#include "ProvaFinestre.h"
#include "Report.h"
#include "RiepilogoIva.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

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
        SelezioneStampa::impostaOggi({2025, 3, 31});
        for (const char* m : {"Rpt/Contabilita/RegVendite.rpt", "Rpt/Contabilita/RegAcquisti.rpt"})
            ASSERT_TRUE(copiaModello(QString::fromLatin1(m))) << m;
        sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, PartitaIva, Cliente, Fornitore) VALUES "
            "(12, 'Rossi Srl', '01234567890', 1, 1)");
        sql("DELETE FROM SCAD_ParametriIVA");
        sql("INSERT INTO SCAD_ParametriIVA (IVATrimestrale) VALUES (1)");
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
        if (Report* r = Report::aperta())
            r->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SelezioneStampa::impostaOggi({});
        ProvaFinestre::TearDown();
    }
    void sql(const QString& s, const Parametri& p = {}) { form.EseguiQuery(s, p); }
    // A document with its totals; its footer holds code 22 with the taxable and the VAT as
    // positive amounts (a credit note's VAT is negative in the head only), except for the
    // received credit note, whose footer keeps the code alone.
    void documento(const QString& lato, int id, int tipo, QDate data, double imponibile, double imposta) {
        sql("INSERT INTO " + lato + "_Head (IDDoc, TipoDocumento, IDAnagrafica, NumeroDocumento, DataDocumento, "
            "TotImponibile, TotImposta, TotDocumento) VALUES (:id, :t, 12, :n, :d, :i, :v, :tot)",
            {{"id", id}, {"t", tipo}, {"n", QString("%1").arg(id, 6, 10, QChar('0'))}, {"d", data},
             {"i", imponibile}, {"v", imposta}, {"tot", imponibile + std::abs(imposta)}});
        if (tipo == 25)
            sql("INSERT INTO ACQ_Footer (IDDoc, CodIVA1) VALUES (:id, '22')", {{"id", id}});
        else
            sql("INSERT INTO " + lato + "_Footer (IDDoc, CodIVA1, Imponibile1, Aliquota1) VALUES (:id, '22', :i, :v)",
                {{"id", id}, {"i", imponibile}, {"v", std::abs(imposta)}});
    }
    static void anteprima(RiepilogoIva& f) { emit f.ActiveBar22->ToolClick(&f.ActiveBar22->Tools(6)); }
    static void nuovoAnno(RiepilogoIva& f, const QString& anno) {
        f.Combo2->setCurrentText(anno);
        QFocusEvent uscita(QEvent::FocusOut);
        QCoreApplication::sendEvent(f.Combo2, &uscita);
    }
    static void periodo(RiepilogoIva& f, int indice) {
        f.Combo1->setCurrentIndex(indice);
        emit f.Combo1->activated(indice);
    }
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
    ASSERT_EQ(f.Combo2->count(), 5);
    EXPECT_EQ(f.Combo2->itemText(0), "2025");
    EXPECT_EQ(f.Combo2->itemText(1), "2024");
    EXPECT_EQ(f.Label1->text(), "Periodo (IVA TRIMESTRALE)");
    ASSERT_EQ(f.Combo1->count(), 4);
    EXPECT_EQ(f.Combo1->currentText(), "Gennaio-Marzo");
    EXPECT_TRUE(f.Option1->isChecked());
    EXPECT_EQ(f.Text2->text(), "€ 242,00");
    EXPECT_EQ(f.Text1->text(), "€ 99,00");
    EXPECT_EQ(f.Text3->text(), "-€ 143,00");
    EXPECT_EQ(f.Text3->palette().color(QPalette::Text), QColor(255, 0, 0));

    // The second quarter holds April's invoice alone.
    periodo(f, 1);
    EXPECT_EQ(f.Text2->text(), "€ 1000,00");
    EXPECT_EQ(f.Text1->text(), "€ 00,00");
    periodo(f, 2);
    EXPECT_EQ(f.Text3->text(), "€ 00,00");
    EXPECT_EQ(f.Text3->palette().color(QPalette::Text), QColor(0, 192, 0));

    periodo(f, 0);
    f.Option2->setChecked(true);
    anteprima(f);
    EXPECT_EQ(f.ultimaStampa().file, "\\Rpt\\Contabilita\\RegVendite.rpt");
    EXPECT_EQ(f.ultimaStampa().titolo, "Registro IVA vendite");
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

    f.Option1->setChecked(true);
    anteprima(f);
    EXPECT_EQ(f.ultimaStampa().file, "\\Rpt\\Contabilita\\RegAcquisti.rpt");
    EXPECT_EQ(f.ultimaStampa().formula,
              "{ACQ_Head.DataDocumento} >= #01/01/2025# AND {ACQ_Head.DataDocumento} <= #03/31/2025#");
    EXPECT_EQ(report().numeroRighe(), 2) << "kinds 13 and 25; not the received delivery note";
    html = report().html();
    EXPECT_TRUE(html.contains("Note di credito ricevute"));
    EXPECT_TRUE(html.contains("-11,00"));
    EXPECT_TRUE(html.contains("99,00")) << "the period's VAT";
}

TEST_P(Iva, MensileFebbraioBisestileEPeriodicitaAssente) {
    sql("UPDATE SCAD_ParametriIVA SET IVATrimestrale = 0");
    documento("VEN", 6, 4, {2024, 2, 29}, 100, 22);
    {
        RiepilogoIva f(objForm());
        EXPECT_EQ(f.Label1->text(), "Periodo (IVA MENSILE)");
        ASSERT_EQ(f.Combo1->count(), 12);
        EXPECT_EQ(f.Combo1->itemText(1), "Febbraio");
        periodo(f, 1);
        EXPECT_EQ(f.Text2->text(), "-€ 22,00") << "February 2025: the credit note";
        // A new year counts only once the year box is left.
        f.Combo2->setCurrentText("2024");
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

MOTORI_PROVA(Iva);

} // namespace
