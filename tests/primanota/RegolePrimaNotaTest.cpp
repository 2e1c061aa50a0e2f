/*
 * Tests the prima nota rules and the ledger-card print set-up. The cases cover which side of a
 * journal line may be edited for a reason code and a party kind, and the balance proposed from
 * running totals with its deviation. They also cover the ordered text of the reasons a
 * registration fails its field check, and the formula, description and report file
 * SchedaContabile::stampa builds from a selection. The first and last day of a date's month close
 * the list. Each table-driven test runs every case through the function under test and tags a
 * failure with the case's own data, so one bad row does not hide the others.
 */
#include "RegolePrimaNota.h"
#include "SchedaContabile.h"

#include <gtest/gtest.h>

#include <vector>

using namespace RegolePrimaNota;

namespace {

// One row of the side table: a reason code, a party kind (Cliente, Fornitore or Altro), a side,
// and whether latoModificabile should let that side be edited.
struct CasoLato {
    const char* causale;
    int tipo;
    Lato lato;
    bool consentito;
};

// Read across the table: INC forbids Dare for a customer and Avere for Altro, and PAG mirrors it
// by forbidding Avere for a supplier and Dare for Altro. Every other pairing is allowed, as are
// the lower-case codes and GIR.
TEST(RegolePrimaNota, LatiPerCausaleETipo) {
    const std::vector<CasoLato> casi{
        {"INC", Cliente, Lato::Dare, false},
        {"INC", Cliente, Lato::Avere, true},
        {"INC", Altro, Lato::Avere, false},
        {"INC", Altro, Lato::Dare, true},
        {"INC", Fornitore, Lato::Dare, true}, // a supplier line is free under a collection
        {"INC", Fornitore, Lato::Avere, true},
        {"PAG", Fornitore, Lato::Avere, false},
        {"PAG", Fornitore, Lato::Dare, true},
        {"PAG", Altro, Lato::Dare, false},
        {"PAG", Altro, Lato::Avere, true},
        {"PAG", Cliente, Lato::Dare, true},
        {"PAG", Cliente, Lato::Avere, true},
        {"inc", Cliente, Lato::Dare, true}, // compared exactly
        {"pag", Altro, Lato::Dare, true},
        {"GIR", Cliente, Lato::Dare, true},
        {"GIR", Altro, Lato::Avere, true},
    };
    // The message names the code, the kind number and the side, so a failing row can be told apart
    // from the others.
    for (const CasoLato& c : casi)
        EXPECT_EQ(latoModificabile(QString::fromLatin1(c.causale), c.tipo, c.lato), c.consentito)
            << c.causale << " kind " << c.tipo << (c.lato == Lato::Dare ? " Dare" : " Avere");
}

// Lines given as Dare/Avere pairs, with the side and amount proposeSaldo should return and the
// deviation the totals should report.
struct CasoSaldo {
    std::vector<std::pair<double, double>> righe; // Dare, Avere
    Lato lato;
    double importo;
    double scostamento;
};

// Worked cases: 100 Dare against 40 Avere proposes 60 on Avere with a deviation of +60, and 40
// against 100 proposes 60 on Dare with -60. With no lines the proposal is Dare 0. Three 0.1 Dare
// against 0.3 Avere must give a deviation of exactly 0 despite binary rounding. 100.004 against
// 100 proposes 0.004 yet reports no deviation, while 100.02 reports 0.02.
TEST(RegolePrimaNota, SaldoPropostoEScostamento) {
    const std::vector<CasoSaldo> casi{
        {{{100, 0}, {0, 40}}, Lato::Avere, 60, 60},
        {{{40, 0}, {0, 100}}, Lato::Dare, 60, -60},
        {{{100, 0}, {0, 100}}, Lato::Dare, 0, 0},
        {{}, Lato::Dare, 0, 0},
        // Ten cents in tenths add up exactly.
        {{{0.1, 0}, {0.1, 0}, {0.1, 0}, {0, 0.3}}, Lato::Dare, 0, 0},
        {{{100.004, 0}, {0, 100}}, Lato::Avere, 0.004, 0}, // below half a cent: balanced
        {{{100.02, 0}, {0, 100}}, Lato::Avere, 0.02, 0.02},
    };
    for (const CasoSaldo& c : casi) {
        Totali t;
        for (const auto& [d, a] : c.righe)
            t.aggiungi(d, a);
        // The totals are filled first and the proposal is read from them before the deviation is
        // checked.
        const Saldo s = proponiSaldo(t);
        EXPECT_EQ(s.lato, c.lato) << testing::PrintToString(c.righe);
        // The proposed amount is a raw difference that can carry floating-point error, so it is
        // compared within 1e-9.
        EXPECT_NEAR(s.importo, c.importo, 1e-9) << testing::PrintToString(c.righe);
        // The deviation is compared almost exactly, so it must come back already rounded: 0 for
        // the 100.004 case, not 0.004.
        EXPECT_DOUBLE_EQ(t.scostamento(), c.scostamento) << testing::PrintToString(c.righe);
        // bilanciata must agree with a zero deviation in every case.
        EXPECT_EQ(t.bilanciata(), c.scostamento == 0) << testing::PrintToString(c.righe);
    }
}

// The reasons come in a fixed order and are joined with CRLF: the missing reason code, then each
// line without an account code, then the deviation.
TEST(RegolePrimaNota, MotiviInOrdine) {
    Totali sbilanciata;
    sbilanciata.aggiungi(100, 0);
    sbilanciata.aggiungi(0, 50);
    // Line numbers in the message count from 1: the second entry is the empty account, so it reads
    // "riga 2".
    EXPECT_EQ(motiviCheckCAMPI("", {"5.001", ""}, sbilanciata),
              "Necessaria la Causale della registrazione\r\nInserire il Codice Conto alla riga 2\r\n"
              "La registrazione presenta uno scostamento");
    // With no lines only the "at least one line" message comes back, even though the reason code
    // is present.
    EXPECT_EQ(motiviCheckCAMPI("INC", {}, Totali()), "Inserire almeno una riga nel documento");
    Totali pari;
    pari.aggiungi(100, 0);
    pari.aggiungi(0, 100);
    // A reason code, an account on every line and balanced totals give an empty string.
    EXPECT_EQ(motiviCheckCAMPI("INC", {"C012", "5.001"}, pari), "");
}

// A labelled selection with the tail the formula and the description must have after the date
// part, and the base name of the report file.
struct CasoScheda {
    const char* nome;
    SchedaContabile::Selezione selezione;
    const char* formula;
    const char* criterio;
    const char* file;
};

// The formula writes dates as #MM/DD/YYYY# and the description as dd/MM/yyyy. From the cases, the
// Selezione fields run: from, to, account, reason, party id, party name, and the supplier switch.
TEST(SchedaContabile, FormulaCriterioEFile) {
    const QDate dal(2026, 3, 1), al(2026, 3, 31);
    const QString date = "{PrimaNota_Head.DataDocumento}>=#03/01/2026# AND {PrimaNota_Head.DataDocumento}<=#03/31/2026#";
    const QString periodo = "Data documento dal 01/03/2026 al 31/03/2026";
    // With nothing chosen the formula filters TipoCliFor 1 or 2 by the supplier switch. A party
    // filters IDCliFor. A reason or an account switches to the SchedaContabileConto report, and
    // the reason always comes before the account. A quote in an account code is doubled in the
    // formula ('C''1') but shown single in the description.
    const std::vector<CasoScheda> casi{
        {"nothing, customers", {dal, al, "", "", "", "", false}, " AND {PrimaNota_Head.TipoCliFor}=1",
         ", per tutti i clienti", "SchedaContabile"},
        {"nothing, suppliers", {dal, al, "", "", "", "", true}, " AND {PrimaNota_Head.TipoCliFor}=2",
         ", per tutti i fornitori", "SchedaContabile"},
        {"only a party", {dal, al, "", "", "12", "Rossi Srl", false}, " AND {PrimaNota_Cont.IDCliFor}=12",
         ", per Rossi Srl", "SchedaContabile"},
        {"only a reason", {dal, al, "", "INC", "", "", false}, " AND {PrimaNota_Head.CodCausale}='INC'",
         ", CodCausale=INC", "SchedaContabileConto"},
        {"account and reason: the reason first",
         {dal, al, "5.001", "INC", "", "", true},
         " AND {PrimaNota_Head.CodCausale}='INC' AND {PrimaNota_Cont.CodConto}='5.001'",
         ", CodCausale=INC, CodConto=5.001", "SchedaContabileConto"},
        {"account and party", {dal, al, "C'1", "", "12", "Rossi Srl", false},
         " AND {PrimaNota_Cont.CodConto}='C''1' AND {PrimaNota_Cont.IDCliFor}=12", ", CodConto=C'1, per Rossi Srl",
         "SchedaContabileConto"},
    };
    for (const CasoScheda& c : casi) {
        const SelezioneStampa::Stampa s = SchedaContabile::stampa(c.selezione);
        EXPECT_EQ(s.formula, date + QString::fromUtf8(c.formula)) << c.nome;
        EXPECT_EQ(s.criterio, periodo + QString::fromUtf8(c.criterio)) << c.nome;
        // The path is always "\Rpt\Contabilita\" followed by the base name and ".rpt".
        EXPECT_EQ(s.file, QStringLiteral("\\Rpt\\Contabilita\\%1.rpt").arg(QString::fromLatin1(c.file))) << c.nome;
        EXPECT_EQ(s.titolo, "Stampa Scheda contabile") << c.nome;
    }
}

// February 2028 ends on the 29th and February 2026 on the 28th. A date already on the last day (30
// April) maps to itself, and December ends on the 31st.
TEST(SchedaContabile, MeseCorrente) {
    EXPECT_EQ(SchedaContabile::primoGiorno(QDate(2028, 2, 10)), QDate(2028, 2, 1));
    EXPECT_EQ(SchedaContabile::ultimoGiorno(QDate(2028, 2, 10)), QDate(2028, 2, 29)); // leap year
    EXPECT_EQ(SchedaContabile::ultimoGiorno(QDate(2026, 2, 10)), QDate(2026, 2, 28));
    EXPECT_EQ(SchedaContabile::ultimoGiorno(QDate(2026, 4, 30)), QDate(2026, 4, 30));
    EXPECT_EQ(SchedaContabile::ultimoGiorno(QDate(2026, 12, 1)), QDate(2026, 12, 31));
}

} // namespace
