#include "ProvaRegistrazioni.h"

#include "Errori.h"
#include "PianoScadenze.h"



namespace {

using PianoScadenze::Condizioni;
using PianoScadenze::Rata;
using PianoScadenze::RigaCondizioni;

Condizioni condizioni(QList<RigaCondizioni> righe, std::optional<int> gestioneIva = 0,
                      std::optional<double> spese = std::nullopt) {
    Condizioni c;
    c.nrRate = righe.size();
    c.tipoGestioneIva = gestioneIva;
    c.speseIncasso = spese;
    c.righe = std::move(righe);
    return c;
}

QList<double> importi(const QList<Rata>& rate) {
    QList<double> l;
    for (const Rata& r : rate)
        l << r.importo;
    return l;
}

TEST(registrazioni_PianoScadenze, DateDiScadenza) {
    struct Caso {
        QDate documento;
        int gg;
        bool fineMese;
        std::optional<int> giornoFisso;
        QDate attesa;
    };
    const Caso casi[] = {
        {{2026, 3, 15}, 30, false, std::nullopt, {2026, 4, 14}},
        {{2026, 3, 15}, 30, false, 10, {2026, 4, 14}},          // the fixed day only follows a month end
        {{2024, 1, 15}, 30, true, std::nullopt, {2024, 2, 29}}, // February of a leap year
        {{2023, 1, 15}, 30, true, std::nullopt, {2023, 2, 28}},
        {{2024, 1, 15}, 60, true, std::nullopt, {2024, 3, 31}},
        {{2026, 4, 30}, 30, true, std::nullopt, {2026, 5, 31}},
        {{2026, 3, 15}, 0, true, std::nullopt, {2026, 3, 31}}, // 0 to 2 days: the document's own month
        {{2026, 3, 15}, 2, true, std::nullopt, {2026, 3, 31}},
        {{2026, 3, 15}, 3, true, std::nullopt, {2026, 4, 30}},
        {{2023, 12, 10}, 30, true, 10, {2024, 2, 10}}, // December into the next year, fixed day 10
        {{2023, 12, 10}, 30, true, 0, {2024, 1, 31}},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(PianoScadenze::scadenza(c.documento, c.gg, c.fineMese, c.giornoFisso), c.attesa)
            << c.documento.toString(Qt::ISODate).toStdString() << " +" << c.gg << (c.fineMese ? " FM" : "");
}

TEST(registrazioni_PianoScadenze, ImportiSecondoLaGestioneIva) {
    const QList<RigaCondizioni> due{{1, 30, false, 3}, {2, 60, false, 3}};
    const QList<RigaCondizioni> tre{{1, 30, false, 3}, {2, 60, false, 3}, {3, 90, false, 3}};
    struct Caso {
        Condizioni condizioni;
        double daPagare, iva;
        QList<double> attesi;
        bool speseCondizioni = false;
    };
    const Caso casi[] = {
        {condizioni(due, 0), 1220, 220, {610, 610}},
        {condizioni(due, 1), 1220, 220, {720, 500}},
        {condizioni(due, 2), 1220, 220, {220, 1000}},
        {condizioni({{1, 30, false, 3}}, 2), 1220, 220, {1220}},
        {condizioni(due, std::nullopt), 1220, 220, {0, 0}},
        // A sales document's amount to pay already holds the costs: never added a second time.
        {condizioni(due, 0, 10.0), 1220, 220, {610, 610}},
        // A supplier's invoice owes the terms' costs 5 on top: base 1005, the VAT as it was.
        {condizioni(tre, 0, 5.0), 1220, 220, {408.33, 408.33, 408.34}, true},
        {condizioni(tre, 1, 5.0), 1220, 220, {555, 335, 335}, true},
        {condizioni(tre, 2, 5.0), 1220, 220, {220, 502.5, 502.5}, true},
        {condizioni({}, 0, 5.0), 1220, 220, {1225}, true},
        {condizioni(tre, 0), 1220, 220, {406.67, 406.67, 406.66}, true}, // terms without costs
        // To the cent, the last instalment taking the rest.
        {condizioni(tre, 0), 100, 0, {33.33, 33.33, 33.34}},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(importi(PianoScadenze::calcola(c.condizioni, c.daPagare, c.iva, QDate(2026, 3, 15),
                                                 std::nullopt, c.speseCondizioni)),
                  c.attesi)
            << c.daPagare << (c.speseCondizioni ? " + terms' costs" : "");
}

TEST(registrazioni_PianoScadenze, SenzaRatePagatoSubito) {
    for (int gestione : {0, 1, 2}) {
        const QList<Rata> r =
            PianoScadenze::calcola(condizioni({}, gestione, 5.0), 122, 22, QDate(2026, 3, 15), 10);
        ASSERT_EQ(r.size(), 1);
        EXPECT_EQ(r[0].nrRata, 1);
        EXPECT_TRUE(r[0].saldata);
        EXPECT_EQ(r[0].dataScadenza, QDate(2026, 3, 15));
        EXPECT_EQ(r[0].idTipologiaPagamento.toInt(), PianoScadenze::TipologiaPagataSubito);
        EXPECT_DOUBLE_EQ(r[0].importo, 122) << "the costs are in the amount to pay";
    }
}

TEST(registrazioni_PianoScadenze, RigaDelleCondizioniMancante) {
    // Terms with more instalments than rows (none at all, or one short) refuse in plain words.
    for (const QList<RigaCondizioni>& righe : {QList<RigaCondizioni>{}, QList<RigaCondizioni>{{1, 30, false, 3}}}) {
        Condizioni c = condizioni(righe);
        c.nrRate = 2;
        c.codice = "RB60";
        try {
            PianoScadenze::calcola(c, 100, 0, QDate(2026, 3, 15), std::nullopt);
            ADD_FAILURE() << "planned without the rows";
        } catch (const Rifiuto& e) {
            EXPECT_EQ(e.intestazione(), "Documento non salvato:");
            EXPECT_EQ(e.testo(), QString("La Condizione di pagamento RB60 prevede 2 rate ma non indica la rata N° %1."
                                         "\r\nCompletare le rate della condizione di pagamento prima di salvare.")
                                     .arg(righe.size() + 1));
        }
    }
}

class ScritturaScadenze : public ProvaRegistrazioni {
protected:
    PianoScadenze::Documento doc{1, 1, Cliente, "000042", QDate(2026, 3, 15)};
    QList<Rata> rate(QList<double> importi) {
        QList<Rata> l;
        for (int i = 0; i < importi.size(); ++i)
            l.append({i + 1, QDate(2026, 4 + i, 30), 4, importi[i], false});
        return l;
    }
};

TEST_P(ScritturaScadenze, SostituiteFinoAlPrimoIncassoPoiRiscritteSulPosto) {
    // Another document's instalment (and a supplier instalment with the same key), a manual one.
    sql("INSERT INTO Scadenze (IDScadenza, TipoAnagrafica, IDAnagrafica, IDDoc, NrRata, ImportoDare) VALUES "
        "(1, 1, 7, 2, 1, 10)");
    sql("INSERT INTO Scadenze (IDScadenza, TipoAnagrafica, IDAnagrafica, IDDoc, NrRata, ImportoAvere) VALUES "
        "(2, 2, 8, 1, 1, 10)");
    sql("INSERT INTO Scadenze (IDScadenza, TipoAnagrafica, IDAnagrafica, NrRata, ImportoDare, TipoRata) "
        "VALUES (3, 1, 7, 1, 5, 3)");
    const QString dellaFattura = "SELECT COUNT(*) FROM Scadenze WHERE IDDoc = 1 AND TipoAnagrafica = 1";

    PianoScadenze::scrivi(form, doc, rate({50, 50}));
    PianoScadenze::scrivi(form, doc, rate({60, 40}));
    EXPECT_EQ(conta(dellaFattura), 2);
    EXPECT_EQ(conta("SELECT MIN(IDScadenza) FROM Scadenze WHERE IDDoc = 1 AND TipoAnagrafica = 1"), 4);
    EXPECT_DOUBLE_EQ(
        importo("SELECT ImportoDare FROM Scadenze WHERE IDDoc = 1 AND TipoAnagrafica = 1 AND NrRata = 1"),
        60);

    // Once something is collected, instalments keep key and collected amount; a surplus stays.
    sql("UPDATE Scadenze SET ImportoAvere = 25 WHERE IDDoc = 1 AND TipoAnagrafica = 1 AND NrRata = 1");
    const int chiave =
        conta("SELECT IDScadenza FROM Scadenze WHERE IDDoc = 1 AND TipoAnagrafica = 1 AND NrRata = 1");
    PianoScadenze::scrivi(form, doc, rate({100}));
    EXPECT_EQ(conta(dellaFattura), 2);
    EXPECT_EQ(conta("SELECT IDScadenza FROM Scadenze WHERE IDDoc = 1 AND TipoAnagrafica = 1 AND NrRata = 1"),
              chiave);
    EXPECT_DOUBLE_EQ(importo("SELECT ImportoDare FROM Scadenze WHERE IDScadenza = :k", {{"k", chiave}}), 100);
    EXPECT_DOUBLE_EQ(importo("SELECT ImportoAvere FROM Scadenze WHERE IDScadenza = :k", {{"k", chiave}}), 25);
    EXPECT_DOUBLE_EQ(
        importo("SELECT ImportoDare FROM Scadenze WHERE IDDoc = 1 AND TipoAnagrafica = 1 AND NrRata = 2"),
        40);
    // Terms now with more instalments: the missing number is added.
    PianoScadenze::scrivi(form, doc, rate({40, 30, 30}));
    EXPECT_EQ(conta(dellaFattura), 3);
    EXPECT_DOUBLE_EQ(
        importo("SELECT ImportoDare FROM Scadenze WHERE IDDoc = 1 AND TipoAnagrafica = 1 AND NrRata = 3"),
        30);

    EXPECT_EQ(conta("SELECT COUNT(*) FROM Scadenze WHERE IDScadenza IN (1, 2, 3)"), 3);
    EXPECT_DOUBLE_EQ(importo("SELECT ImportoAvere FROM Scadenze WHERE IDScadenza = 2"), 10);
}

TEST_P(ScritturaScadenze, PagataSubitoESaldata) {
    QList<Rata> r = rate({127});
    r[0].saldata = true;
    PianoScadenze::scrivi(form, doc, r);
    EXPECT_DOUBLE_EQ(importo("SELECT ImportoAvere FROM Scadenze WHERE IDDoc = 1"), 127);
    // Side 2 keeps the amounts the other way round.
    PianoScadenze::scrivi(form, {5, 2, 8, "F-1", QDate(2026, 3, 1)}, r);
    EXPECT_DOUBLE_EQ(importo("SELECT ImportoAvere FROM Scadenze WHERE IDDoc = 5"), 127);
    EXPECT_DOUBLE_EQ(importo("SELECT ImportoDare FROM Scadenze WHERE IDDoc = 5"), 127);
    EXPECT_DOUBLE_EQ(PianoScadenze::importoSaldato(form, 5, 2), 127);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Scadenze"), 2);
}

// A credit note of 50.00: one open side-1 row, due -50.00 on the document date, payment type 2,
// with its note; a purchase document with the same key keeps its own instalment, and a manual
// instalment survives both documents' saves and the sales document's deletion.
TEST_P(ScritturaScadenze, NotaDiCreditoELatiSeparati) {
    sql("INSERT INTO Scadenze (IDScadenza, TipoAnagrafica, IDAnagrafica, NrRata, ImportoDare, TipoRata) "
        "VALUES (1, 1, 7, 1, 5, 3)");
    PianoScadenze::Documento nota{7, 1, Cliente, "000003", QDate(2026, 3, 20)};
    PianoScadenze::scrivi(form, nota, {PianoScadenze::rataNotaCredito(50, nota.dataDocumento)},
                          PianoScadenze::annotazioniNotaCredito(1, nota.numeroDocumento));
    PianoScadenze::scrivi(form, {7, 2, 8, "F-9", QDate(2026, 3, 1)}, rate({80}));

    const QString riga = "SELECT %1 FROM Scadenze WHERE IDDoc = 7 AND TipoAnagrafica = 1";
    EXPECT_DOUBLE_EQ(importo(riga.arg("ImportoDare")), -50);
    EXPECT_DOUBLE_EQ(importo(riga.arg("ImportoAvere")), 0);
    EXPECT_EQ(conta(riga.arg("IDTipologiaPagamento")), 2);
    EXPECT_EQ(giorno(riga.arg("DataScadenza")), QDate(2026, 3, 20));
    EXPECT_EQ(valore(riga.arg("Annotazioni")).toString(), QString::fromUtf8("Nota Credito N° 000003"));
    EXPECT_EQ(PianoScadenze::annotazioniNotaCredito(2, "N-1"), QString::fromUtf8("Nota Credito Ricevuta N° N-1"));
    EXPECT_DOUBLE_EQ(importo("SELECT SUM(ImportoDare - ImportoAvere) FROM Scadenze WHERE TipoAnagrafica = 1 "
                             "AND IDAnagrafica = 7 AND ImportoDare <> ImportoAvere"),
                     5 - 50);

    sql("DELETE FROM Scadenze WHERE IDDoc = 7 AND TipoAnagrafica = 1");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Scadenze WHERE IDDoc = 7 AND TipoAnagrafica = 2"), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Scadenze WHERE TipoRata = 3"), 1);
}

// Two workstations re-saving documents at once (no number taken, so nothing queues them): new
// instalment keys taken meanwhile by the other are read afresh, and neither save fails.
TEST_P(ScritturaScadenze, DuePostazioniNonPrendonoLaStessaChiave) {
    constexpr int perPostazione = 15;
    ASSERT_TRUE(db->dalleDuePostazioni([&](QN7Form& f, int n) {
        for (int i = 0; i < perPostazione; ++i)
            PianoScadenze::scrivi(f, {1 + n + 2 * i, 1, Cliente, "000001", QDate(2026, 3, 15)},
                                  rate({10, 20, 30}));
    }));
    EXPECT_EQ(conta("SELECT COUNT(DISTINCT IDScadenza) FROM Scadenze"), 2 * perPostazione * 3);
    EXPECT_EQ(conta("SELECT COUNT(DISTINCT IDDoc) FROM Scadenze"), 2 * perPostazione);
}

// Named after the folder, so "ctest -R registrazioni" selects these tests.
INSTANTIATE_TEST_SUITE_P(registrazioni, ScritturaScadenze, ::testing::ValuesIn(motoriProva()), nomeMotore);

} // namespace
