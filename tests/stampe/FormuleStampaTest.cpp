/*
 * Tests the print-selection helpers: moving a date to another month, a "today" that tests can fix,
 * quoting text and dates for report formulas, and the two builders that turn a DDT or order
 * selection into a Stampa. A Stampa carries a report file, a title, a record-selection formula and
 * a readable criterion. Each case table runs in a loop under SCOPED_TRACE, so a failure names its
 * input. Built Stampa values are checked field by field through verifica.
 */
#include "FormuleStampa.h"
#include "SelezioneStampa.h"

#include <gtest/gtest.h>

namespace {

using SelezioneStampa::Stampa;

// Each of the four fields is compared on its own, so a failure names the field that differs
// instead of just reporting two unequal structs.
void verifica(const Stampa& s, const Stampa& atteso) {
    EXPECT_EQ(s.file, atteso.file);
    EXPECT_EQ(s.titolo, atteso.titolo);
    EXPECT_EQ(s.formula, atteso.formula);
    EXPECT_EQ(s.criterio, atteso.criterio);
}

// giornoNelMese keeps the year and the day and changes only the month; a month outside 1..12, or a
// day the target month lacks, leaves the date as it was. For example, 31 March to month 4 stays 31
// March because April has 30 days.
TEST(SelezioneStampa, GiornoInUnAltroMeseDelloStessoAnno) {
    const struct {
        QDate data;
        int mese;
        QDate atteso;
    } casi[] = {
        {{2026, 3, 15}, 4, {2026, 4, 15}},
        {{2026, 5, 15}, 4, {2026, 4, 15}},
        {{2026, 12, 10}, 13, {2026, 12, 10}}, // December one month on: stays
        {{2026, 1, 10}, 0, {2026, 1, 10}},    // January one month back: stays
        {{2026, 1, 31}, 2, {2026, 1, 31}},    // February lacks the 31st: stays
        {{2024, 3, 29}, 2, {2024, 2, 29}},    // a leap year has it
        {{2026, 3, 31}, 4, {2026, 3, 31}},
    };
    for (const auto& c : casi) {
        // The trace reads, for example, "2026-03-15 -> 4".
        SCOPED_TRACE(c.data.toString(Qt::ISODate).toStdString() + " -> " + std::to_string(c.mese));
        EXPECT_EQ(SelezioneStampa::giornoNelMese(c.data, c.mese), c.atteso);
    }
}

TEST(SelezioneStampa, OggiSiFissaNeiTestECodiciTraApiciRaddoppiati) {
    SelezioneStampa::impostaOggi({2026, 3, 15});
    EXPECT_EQ(SelezioneStampa::oggi(), QDate(2026, 3, 15));
    // An invalid QDate restores the system date, so later tests do not see the fixed day.
    SelezioneStampa::impostaOggi({});
    EXPECT_EQ(SelezioneStampa::oggi(), QDate::currentDate());
    // testo wraps in single quotes and doubles inner ones; data gives the #MM/DD/YYYY# formula
    // literal, while dataTesto gives DD/MM/YYYY for the human-readable criterion.
    EXPECT_EQ(SelezioneStampa::testo("O'B"), "'O''B'");
    EXPECT_EQ(SelezioneStampa::data({2026, 1, 5}), "#01/05/2026#");
    EXPECT_EQ(SelezioneStampa::dataTesto({2026, 1, 5}), "05/01/2026");
}

// The customer clause comes first and only for a non-empty key, the number clause only for a
// non-empty number; the last clause compares Qta with QtaFatturata, ">" for DDTs to invoice and
// "=" for invoiced ones. The criterion always names "Numero Doc.:", leaving two spaces when it is
// empty.
TEST(FormuleStampa, DettaglioDDT) {
    const QDate dal(2026, 4, 15), al(2026, 5, 15);
    const struct {
        FormuleStampa::SelezioneDDT s;
        const char* formula;
        const char* criterio;
    } casi[] = {
        {{dal, al, "", "", false},
         "{VEN_Head.DataDocumento}>=#04/15/2026# AND {VEN_Head.DataDocumento}<=#05/15/2026# AND "
         "{VEN_Rows.Qta}>{VEN_Rows.QtaFatturata}",
         "Data documento dal 15/04/2026 al 15/05/2026 - Numero Doc.:  - DDT Da Fatturare"},
        {{dal, al, "", "000012", true},
         "{VEN_Head.DataDocumento}>=#04/15/2026# AND {VEN_Head.DataDocumento}<=#05/15/2026# AND "
         "{VEN_Head.NumeroDocumento}='000012' AND {VEN_Rows.Qta}={VEN_Rows.QtaFatturata}",
         "Data documento dal 15/04/2026 al 15/05/2026 - Numero Doc.: 000012 - DDT  - Fatturati"},
        // A customer's key unquoted, a number with a quote doubled.
        {{dal, al, "12", "O'1", false},
         "{TAB_Anagrafiche.IDAnagrafica}=12 AND {VEN_Head.DataDocumento}>=#04/15/2026# AND "
         "{VEN_Head.DataDocumento}<=#05/15/2026# AND {VEN_Head.NumeroDocumento}='O''1' AND "
         "{VEN_Rows.Qta}>{VEN_Rows.QtaFatturata}",
         "Data documento dal 15/04/2026 al 15/05/2026 - Numero Doc.: O'1 - DDT Da Fatturare"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.formula);
        // The report file and the title are the same for every selection; only the formula and
        // criterion vary.
        verifica(FormuleStampa::dettaglioDDT(c.s),
                 {"\\Rpt\\Vendite\\DettaglioDDT.rpt", "Dettaglio DDT Emessi", c.formula, c.criterio});
    }
}

TEST(FormuleStampa, SituazioneOrdini) {
    FormuleStampa::SelezioneOrdini base;
    base.docDal = base.consDal = {2026, 1, 1};
    base.docAl = base.consAl = {2026, 4, 15};
    // Both date ranges are filtered: document date first, then expected delivery (DataEvasione).
    const QString date = "{VEN_Head.DataDocumento}>=#01/01/2026# AND {VEN_Head.DataDocumento}<=#04/15/2026# AND "
                         "{VEN_Head.DataEvasione}>=#01/01/2026# AND {VEN_Head.DataEvasione}<=#04/15/2026#";
    // A copy is needed: date is const and must keep its VEN_ tables, while the supplier cases
    // expect ACQ_ ones.
    const QString dateAcq = QString(date).replace("VEN_", "ACQ_");
    // The criterion shows articles, open/closed state, lot and variant, but neither the customer
    // nor the agent.
    const QString criterio = "Data documento dal 01/01/2026 al 15/04/2026 - Data prevista consegna dal 01/01/2026 "
                             "al 15/04/2026 - Da Cod. Articolo: %1 a Cod. Articolo: %2 - ORDINI: %3 - Lotto: %4 - "
                             "Variante: %5";
    const QString cliente = "\\Rpt\\Vendite\\OrdiniDaCliente.rpt";
    const QString titoloCliente = "Stampa Situazione Ordini da Cliente";

    // Every filter set: chiusi turns the last clause into equality and the criterion into
    // "Chiusi".
    auto tutto = base;
    tutto.idParte = "12";
    tutto.daArticolo = "A";
    tutto.aArticolo = "O'B";
    tutto.lotto = "L1";
    tutto.variante = "V1";
    tutto.idAgente = "7";
    tutto.chiusi = true;
    // Sintetico only switches the report file to the summary layout.
    auto sintetico = base;
    sintetico.sintetico = true;
    // Copied from tutto, so agent 7 is set, yet the expected supplier formula has no agent clause.
    auto fornitore = tutto;
    fornitore.fornitore = true;
    fornitore.sintetico = true;

    const struct {
        FormuleStampa::SelezioneOrdini s;
        Stampa atteso;
    } casi[] = {
        {base,
         {cliente, titoloCliente, date + " AND {VEN_Rows.Qta}>{VEN_Rows.QtaFatturata}",
          criterio.arg("", "", "Aperti", "", "")}},
        {sintetico,
         {"\\Rpt\\Vendite\\OrdiniDaClienteSint.rpt", titoloCliente,
          date + " AND {VEN_Rows.Qta}>{VEN_Rows.QtaFatturata}", criterio.arg("", "", "Aperti", "", "")}},
        {tutto,
         {cliente, titoloCliente,
          "{TAB_Anagrafiche.IDAnagrafica}=12 AND " + date +
              " AND {VEN_Rows.CodArt}>='A' AND {VEN_Rows.CodArt}<='O''B' AND {VEN_Rows.CodLotto}='L1' AND "
              "{VEN_Rows.CodVariante}='V1' AND {VEN_Footer.IDAgente}='7' AND {VEN_Rows.Qta}={VEN_Rows.QtaFatturata}",
          criterio.arg("A", "O'B", "Chiusi", "L1", "V1")}},
        // Supplier orders: no agent, "Sintetico" changes nothing.
        {fornitore,
         {"\\Rpt\\Acquisti\\OrdiniAFornitore.rpt", "Stampa Situazione Ordini a Fornitore",
          "{TAB_Anagrafiche.IDAnagrafica}=12 AND " + dateAcq +
              " AND {ACQ_Rows.CodArt}>='A' AND {ACQ_Rows.CodArt}<='O''B' AND {ACQ_Rows.CodLotto}='L1' AND "
              "{ACQ_Rows.CodVariante}='V1' AND {ACQ_Rows.Qta}={ACQ_Rows.QtaFatturata}",
          criterio.arg("A", "O'B", "Chiusi", "L1", "V1")}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.atteso.formula.toStdString());
        verifica(FormuleStampa::situazioneOrdini(c.s), c.atteso);
    }
}

} // namespace
