#include "RegoleScadenzario.h"

#include <gtest/gtest.h>

namespace {

using RegoleScadenzario::Rata;

TEST(contabilita_RegoleScadenzario, Ripartizione) {
    struct Caso {
        QList<Rata> rate;
        double importo;
        QList<double> saldati;
    };
    const Caso casi[] = {
        {{{100, 0}, {100, 0}}, 150, {100, 50}},
        {{{100, 0}, {100, 0}}, 100, {100, 0}},                // exactly the first residual
        {{{100, 0}, {100, 0}}, 250, {100, 100}},              // the surplus is dropped
        {{{100, 40}, {100, 0}}, 70, {100, 10}},               // a partly settled row takes its residual
        {{{100, 100}, {80, 0}}, 30, {100, 30}},               // settled rows are skipped
        {{{-50, 0}, {100, 0}}, 60, {-50, 100}},               // a credit note closes and gives back 50
        {{{0.30, 0.10}}, 0.20, {0.30}},                       // cents add up exactly
        {{{0.1, 0}, {0.2, 0}, {0.3, 0}}, 0.3, {0.1, 0.2, 0}}, // no binary residue left behind
    };
    for (const Caso& c : casi) {
        const QList<double> r = RegoleScadenzario::ripartisci(c.rate, c.importo);
        ASSERT_EQ(r.size(), c.saldati.size());
        for (int i = 0; i < r.size(); ++i)
            EXPECT_EQ(r[i], c.saldati[i]) << "amount " << c.importo << " row " << i;
    }
}

TEST(contabilita_RegoleScadenzario, SaldatoCoerenteConLaRata) {
    struct Caso {
        double dovuto, saldato, atteso;
        bool oltre;
    };
    const Caso casi[] = {
        {100, 40, 40, false},  {100, 150, 100, true}, {100, -150, 100, true},
        {-50, 20, -20, false}, // a collection on a credit note takes its sign
        {-50, -60, -50, true}, {-50, 60, -50, true},  {100, 0, 0, false},
        {0.30, 0.1 + 0.2, 0.30, false}, // brought to the cent: exactly the due amount
    };
    for (const Caso& c : casi) {
        const RegoleScadenzario::Saldato s = RegoleScadenzario::correggiSaldato(c.dovuto, c.saldato);
        EXPECT_EQ(s.importo, c.atteso) << c.dovuto << " / " << c.saldato;
        EXPECT_EQ(s.oltreRata, c.oltre) << c.dovuto << " / " << c.saldato;
    }
}

TEST(contabilita_RegoleScadenzario, ChiaveDellaParteConOSenzaApici) {
    EXPECT_EQ(RegoleScadenzario::chiaveAnagrafica(QStringLiteral("'12'")), QVariant(12LL));
    EXPECT_EQ(RegoleScadenzario::chiaveAnagrafica(QStringLiteral("12")), QVariant(12LL));
    EXPECT_EQ(RegoleScadenzario::chiaveAnagrafica(12), QVariant(12LL));
    EXPECT_TRUE(RegoleScadenzario::chiaveAnagrafica(QStringLiteral("1 OR 1=1")).isNull());
}

} // namespace
