/*
 * Checks the per-year document counters kept as one column per series in the TAB_Numerazioni rows.
 * SetNumeroDoc and ProssimoNumero only propose the next number, the first writing it six-digit
 * padded into the window's Text3 field. RegNumeroDoc takes the number and stores it back.
 * Out-of-range years and unknown series are refused without touching the table, and two
 * workstations taking numbers together never get the same one.
 */
#include "AmbienteProva.h"

#include "Errori.h"

#include <QLineEdit>
#include <QSet>
#include <QWidget>


namespace {

class Numerazione : public ProvaDatabase {
protected:
    // The column is spliced into the text, so callers quote names that begin with a digit; the
    // alias C gives one fixed field name whatever the column.
    QVariant contatore(int anno, const QString& colonna) {
        return form.GetValore(
            QStringLiteral("SELECT %1 AS C FROM TAB_Numerazioni WHERE Anno = :a").arg(colonna), "C",
            {{"a", anno}});
    }
};

TEST_P(Numerazione, ProponeSenzaPrendereEPoiPrende) {
    form.EseguiQuery(
        "INSERT INTO TAB_Numerazioni (Anno, \"4_FattureEmesse\", \"3_DDTEmessi\") VALUES (2026, 41, 7)");
    QWidget finestra;
    auto* text3 = new QLineEdit(&finestra);
    text3->setObjectName("Text3");

    // A stored counter of 41 proposes 41+1, written into the child named Text3 as "000042"; the
    // series name matches without regard to case, and the stored counter stays at 41.
    form.SetNumeroDoc(2026, "4_FattureEmesse", &finestra);
    EXPECT_EQ(text3->text(), "000042");
    form.SetNumeroDoc(2026, "4_fattureemesse", &finestra);
    EXPECT_EQ(text3->text(), "000042");
    EXPECT_EQ(contatore(2026, "\"4_FattureEmesse\"").toInt(), 41);

    EXPECT_EQ(form.RegNumeroDoc("4_FattureEmesse", 2026), 42);
    EXPECT_EQ(contatore(2026, "\"4_FattureEmesse\"").toInt(), 42);
    EXPECT_EQ(contatore(2026, "\"3_DDTEmessi\"").toInt(), 7); // other series untouched
    EXPECT_EQ(QN7Form::NumeroSeiCifre(42), "000042");
    // The year compares as a bare number and as quoted text.
    EXPECT_EQ(form.GetTesto("SELECT Anno FROM TAB_Numerazioni WHERE Anno = '2026'", "Anno"), "2026");
}

TEST_P(Numerazione, ContatoreNulloEAnnoMancante) {
    form.EseguiQuery("INSERT INTO TAB_Numerazioni (Anno) VALUES (2025)");
    // A NULL counter counts as 0, so both proposing and taking give 1.
    EXPECT_EQ(form.ProssimoNumero(2025, "MovMagCar"), 1);
    EXPECT_EQ(form.RegNumeroDoc("MovMagCar", 2025), 1);

    // No row for 2030: the proposal creates it with empty counters.
    EXPECT_EQ(form.ProssimoNumero(2030, "Protocollo"), 1);
    EXPECT_TRUE(contatore(2030, "Protocollo").isNull());
    // No row for 2031: taking a number creates it.
    EXPECT_EQ(form.RegNumeroDoc("22_FattureAccompagnatorie", 2031), 1);
    EXPECT_EQ(form.RegNumeroDoc("22_FattureAccompagnatorie", 2031), 2);
    EXPECT_TRUE(contatore(2031, "\"4_FattureEmesse\"").isNull());
}

// The year of an empty date (0), or any year out of the calendar's range, numbers nothing and
// leaves no row behind.
TEST_P(Numerazione, AnnoFuoriIntervalloRifiutatoSenzaRiga) {
    QWidget finestra;
    auto* text3 = new QLineEdit(&finestra);
    text3->setObjectName("Text3");
    // Years 0, 1752, 1899 and 10000 are refused, while 1900 and 9999 below are accepted, so the
    // valid range shown is 1900 to 9999.
    for (int anno : {0, 1752, 1899, 10000}) {
        SCOPED_TRACE(anno);
        EXPECT_THROW(form.ProssimoNumero(anno, "4_FattureEmesse"), ErroreApplicazione);
        EXPECT_THROW(form.SetNumeroDoc(anno, "MovMagCar", &finestra), ErroreApplicazione);
        EXPECT_THROW(form.RegNumeroDoc("Protocollo", anno), ErroreApplicazione);
    }
    EXPECT_EQ(text3->text(), "");
    EXPECT_EQ(form.GetRecordset("SELECT Anno FROM TAB_Numerazioni")->RecordCount(), 0);
    EXPECT_EQ(form.ProssimoNumero(1900, "4_FattureEmesse"), 1);
    EXPECT_EQ(form.RegNumeroDoc("Protocollo", 9999), 1);
}

TEST_P(Numerazione, SerieSconosciutaRifiutata) {
    // A series name carrying a quote and an SQL comment is refused, and so is "Anno", which is a
    // column of the table but not a series.
    EXPECT_THROW(form.RegNumeroDoc("4_FattureEmesse\" = 0; --", 2026), ErroreApplicazione);
    EXPECT_THROW(form.ProssimoNumero(2026, "Anno"), ErroreApplicazione);
}

TEST_P(Numerazione, DuePostazioniInsiemeNonPrendonoLoStessoNumero) {
    constexpr int perPostazione = 500;
    form.EseguiQuery("INSERT INTO TAB_Numerazioni (Anno, \"4_FattureEmesse\") VALUES (2026, 0)");
    QList<int> presi[2];
    // dalleDuePostazioni runs the lambda on two forms at once, passing n as 0 or 1; each takes 500
    // numbers from a counter starting at 0.
    ASSERT_TRUE(db->dalleDuePostazioni([&](QN7Form& f, int n) {
        for (int i = 0; i < perPostazione; ++i)
            presi[n] << f.RegNumeroDoc("4_FattureEmesse", 2026);
    }));
    QSet<int> tutti;
    for (const auto& l : presi)
        for (int n : l)
            tutti.insert(n);
    // 1000 distinct numbers and a final counter of 1000 show that no number was handed out twice
    // or lost.
    EXPECT_EQ(tutti.size(), 2 * perPostazione);
    EXPECT_EQ(contatore(2026, "\"4_FattureEmesse\"").toInt(), 2 * perPostazione);
}

MOTORI_PROVA(Numerazione);

} // namespace
