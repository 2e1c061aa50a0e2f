#include "AmbienteProva.h"

#include "Disponibilita.h"
#include "Sql.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

using Disponibilita::Filtro;

const QDate Giorno(2026, 3, 15);

// One movement per reason (and one under a reason outside both lists), all in MAG1 but the
// "VEND" one in MAG2; the "SMP" one is dated on the day the cases choose.
//   ART1: CAR 10, ACQ 4 (variant ""), VEND 3, SMP 2, "RES" 100; no lot, variant NULL.
//   ART2: CPF 6 and NC 1 on lot L1 (variants NULL and ""), SCAR 2 and SCON 3 on lot L2
//         (variant ROSSO: a lot with unloads only), NCR 1 without lot (variant BLU).
//   Q'%: CAR 7 and Q'X: CAR 1, codes a concatenated statement would break or widen.
class Giacenze : public ProvaDatabase {
protected:
    void SetUp() override {
        ProvaDatabase::SetUp();
        const struct {
            int id;
            const char* causale;
            const char* dep;
            QDate data;
        } teste[] = {{1, "CAR", "MAG1", {2026, 1, 10}},  {2, "CPF", "MAG1", {2026, 1, 11}},
                     {3, "ACQ", "MAG1", {2026, 2, 1}},   {4, "NC", "MAG1", {2026, 2, 5}},
                     {5, "SCAR", "MAG1", {2026, 2, 10}}, {6, "SMP", "MAG1", Giorno},
                     {7, "VEND", "MAG2", {2026, 3, 1}},  {8, "SCON", "MAG1", {2026, 3, 2}},
                     {9, "NCR", "MAG1", {2026, 3, 3}},   {10, "RES", "MAG1", {2026, 1, 1}}};
        for (const auto& t : teste)
            sql("INSERT INTO MAG_Head (IDMovMag, CodCausale, CodDep, DataDoc) VALUES (:id, :c, :d, :g)",
                {{"id", t.id}, {"c", t.causale}, {"d", t.dep}, {"g", t.data}});
        const struct {
            int mov;
            const char* art;
            double qta;
            QVariant lotto;
            QVariant variante;
        } righe[] = {{1, "ART1", 10, "", {}},        {3, "ART1", 4, "", ""},          {7, "ART1", 3, "", {}},
                     {6, "ART1", 2, "", {}},         {10, "ART1", 100, "", {}},       {2, "ART2", 6, "L1", {}},
                     {4, "ART2", 1, "L1", ""},       {5, "ART2", 2, "L2", "ROSSO"},   {8, "ART2", 3, "L2", "ROSSO"},
                     {9, "ART2", 1, {}, "BLU"},      {1, "Q'%", 7, "", {}},           {1, "Q'X", 1, "", {}}};
        int nr = 0;
        for (const auto& r : righe)
            sql("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta, CodLotto, CodVariante) "
                "VALUES (:m, :nr, :art, :q, :l, :v)",
                {{"m", r.mov},
                 {"nr", ++nr},
                 {"art", r.art},
                 {"q", r.qta},
                 {"l", r.lotto.isValid() ? r.lotto : QVariant(QMetaType::fromType<QString>())},
                 {"v", r.variante.isValid() ? r.variante : QVariant(QMetaType::fromType<QString>())}});
        for (const char* lotto : {"L1", "L2", "L3"})
            sql("INSERT INTO MAG_AnagLotti (CodArt, CodLotto) VALUES ('ART2', :l)", {{"l", lotto}});
        sql("INSERT INTO MAG_AnagLotti (CodArt, CodLotto) VALUES ('ART1', 'L1')");
        m_righe = istantanea();
    }
    void TearDown() override {
        // Nothing here writes the stock rows.
        EXPECT_EQ(istantanea(), m_righe);
        ProvaDatabase::TearDown();
    }

    void sql(const QString& s, const Parametri& p = {}) { form.EseguiQuery(s, p); }

    QStringList istantanea() { return righe("SELECT * FROM MAG_Rows ORDER BY IDMovMag, IDRiga"); }
    // Every row of a query as "a|b|c", NULL shown as such, numbers without trailing zeros.
    QStringList righe(const QString& s, const Parametri& p = {}) {
        QSqlQuery q = Sql::esegui(Connessioni::apri(form.parametri()), s, p);
        QStringList l;
        while (q.next()) {
            QStringList v;
            for (int c = 0; c < q.record().count(); ++c) {
                const QVariant x = q.value(c);
                bool numerico = false;
                const double n = x.toDouble(&numerico);
                v << (x.isNull() ? QStringLiteral("NULL")
                                 : (numerico ? QString::number(n) : x.toString()));
            }
            l << v.join(QLatin1Char('|'));
        }
        return l;
    }
    QStringList situazione() {
        return righe("SELECT CodArt, CodLotto, Qta, QtaOrdinata, QtaImpegnata FROM Temp_SituazLotti "
                     "ORDER BY CodArt, CodLotto");
    }

    QStringList m_righe;
};

TEST_P(Giacenze, UnArticolo) {
    const struct {
        const char* art;
        Filtro filtro;
        double caricato, scaricato;
        const char* nota;
    } casi[] = {
        {"ART1", {}, 14, 5, "every reason once; the one outside both lists counts nothing"},
        {"ART1", {.finoAl = Giorno}, 14, 5, "the SMP dated on the day counts"},
        {"ART1", {.finoAl = Giorno.addDays(-1)}, 14, 3, "the SMP dated the day after does not"},
        {"ART1", {.codDep = "MAG1"}, 14, 2, "one warehouse"},
        {"ART1", {.codDep = "MAG2"}, 0, 3, "the other one"},
        {"ART1", {.codVariante = ""}, 14, 5, "NULL and \"\" are both no variant"},
        {"ART2", {.codLotto = "L1"}, 7, 0, "a lot"},
        {"ART2", {.codLotto = "L2"}, 0, 5, "a lot with unloads only"},
        {"ART2", {.codLotto = "L3"}, 0, 0, "a lot without movements"},
        {"ART2", {.codVariante = "ROSSO"}, 0, 5, "a variant"},
        {"ART2", {.codVariante = ""}, 7, 0, "no variant"},
        {"ART2", {.codDep = "MAG1", .codLotto = "L2", .codVariante = "ROSSO", .finoAl = {2026, 2, 28}}, 0, 2,
         "every restriction at once"},
        {"Q'%", {}, 7, 0, "a code with a quote and a percent sign counts exactly"},
        {"NESSUNO", {}, 0, 0, "no movement"},
    };
    for (const auto& c : casi) {
        const Disponibilita::Quantita q = Disponibilita::articolo(form, c.art, c.filtro);
        EXPECT_DOUBLE_EQ(q.caricato, c.caricato) << c.nota;
        EXPECT_DOUBLE_EQ(q.scaricato, c.scaricato) << c.nota;
        EXPECT_DOUBLE_EQ(q.disponibile(), c.caricato - c.scaricato) << c.nota;
    }
    EXPECT_DOUBLE_EQ(Disponibilita::articolo(form, "ART1").disponibile(), 9);
}

TEST_P(Giacenze, SituazioneLottiDiUnArticolo) {
    sql("INSERT INTO Temp_SituazLotti (CodArt, CodLotto) VALUES ('ALTRO', 'X')"); // a former fill
    Disponibilita::situazioneLottiArticolo(form, "ART2");
    EXPECT_EQ(situazione(), (QStringList{"ART2|L1|7|7|0", "ART2|L2|-5|0|5", "ART2|L3|0|0|0"}));
}

TEST_P(Giacenze, SituazioneVarianti) {
    Disponibilita::situazioneVarianti(form, {.finoAl = Giorno});
    EXPECT_EQ(situazione(), (QStringList{"ART1||9|14|5", "ART2||7|7|0", "ART2|BLU|-1|0|1",
                                         "ART2|ROSSO|-5|0|5", "Q'%||7|7|0", "Q'X||1|1|0"}));

    // A warehouse and a range: the pairs that moved only in MAG1 are listed with zeros.
    Disponibilita::situazioneVarianti(form, {"ART1", "ART2", "MAG2", Giorno});
    EXPECT_EQ(situazione(), (QStringList{"ART1||-3|0|3", "ART2||0|0|0", "ART2|BLU|0|0|0", "ART2|ROSSO|0|0|0"}));

    // Up to the day before: the SMP of the day is left out.
    Disponibilita::situazioneVarianti(form, {"ART1", "ART1", "", Giorno.addDays(-1)});
    EXPECT_EQ(situazione(), (QStringList{"ART1||11|14|3"}));
}

TEST_P(Giacenze, SituazioneLotti) {
    // Rows without a lot take no part; a lot with unloads only shows them negative.
    Disponibilita::situazioneLotti(form, {.finoAl = Giorno});
    EXPECT_EQ(situazione(), (QStringList{"ART2|L1|7|7|0", "ART2|L2|-5|0|5"}));

    Disponibilita::situazioneLotti(form, {"ART2", "ART2", "MAG1", {2026, 2, 28}});
    EXPECT_EQ(situazione(), (QStringList{"ART2|L1|7|7|0", "ART2|L2|-2|0|2"}));

    Disponibilita::situazioneLotti(form, {"ART2", "ART2", "MAG2", Giorno});
    EXPECT_TRUE(situazione().isEmpty());
}

TEST_P(Giacenze, CostiDiValorizzazione) {
    // Received invoices (13) between 1/2 and 31/3: ART1 at 10 (variant NULL), 10 ("") and 40
    // (NULL, the latest), a row without price, one before the period and one after it; ART2
    // ROSSO at 20 on the first day, 30, then two invoices of the same last day at 35 and 45
    // (rows 1 and 2 of the higher key: the last one registered is 45). Q'% is bought only on a delivery note (12).
    const struct {
        int id, tipo;
        QDate data;
    } teste[] = {{20, 13, {2026, 2, 1}}, {21, 13, {2026, 2, 20}}, {22, 13, {2026, 3, 10}},
                 {23, 13, {2026, 1, 5}}, {24, 13, {2026, 4, 2}},  {25, 13, {2026, 3, 20}},
                 {26, 13, {2026, 3, 20}}, {27, 12, {2026, 3, 1}}};
    for (const auto& t : teste)
        sql("INSERT INTO ACQ_Head (IDDoc, TipoDocumento, DataDocumento) VALUES (:id, :t, :d)",
            {{"id", t.id}, {"t", t.tipo}, {"d", t.data}});
    const QVariant nulla(QMetaType::fromType<QString>());
    const QVariant senzaPrezzo(QMetaType::fromType<double>());
    const struct {
        int id, nr;
        const char* art;
        QVariant variante, prezzo;
    } acquisti[] = {{20, 1, "ART1", nulla, 10},         {21, 1, "ART1", "", 10},    {22, 1, "ART1", nulla, 40},
                 {21, 2, "ART1", nulla, senzaPrezzo}, {23, 1, "ART1", nulla, 1000}, {24, 1, "ART1", nulla, 500},
                 {25, 1, "ART2", "ROSSO", 30},        {26, 1, "ART2", "ROSSO", 35}, {26, 2, "ART2", "ROSSO", 45},
                 {20, 2, "ART2", "ROSSO", 20},        {27, 1, "Q'%", nulla, 99}};
    for (const auto& r : acquisti)
        sql("INSERT INTO ACQ_Rows (IDDoc, IDRiga, TipoRiga, CodArt, CodVariante, Qta, ValoreUnitario) "
            "VALUES (:id, :nr, 1, :art, :v, 3, :p)",
            {{"id", r.id}, {"nr", r.nr}, {"art", r.art}, {"v", r.variante}, {"p", r.prezzo}});
    const auto costi = [&] {
        return righe("SELECT CodArt, CodLotto, CostoMedio FROM Temp_SituazLotti ORDER BY CodArt, CodLotto");
    };

    Disponibilita::situazioneVarianti(form, {.finoAl = QDate(2026, 3, 31)});
    Disponibilita::costi(form, Disponibilita::Costo::Medio, {2026, 2, 1}, {2026, 3, 31});
    EXPECT_EQ(costi(), (QStringList{"ART1||20", "ART2||0", "ART2|BLU|0", "ART2|ROSSO|32.5", "Q'%||0",
                                    "Q'X||0"}));
    Disponibilita::costi(form, Disponibilita::Costo::Ultimo, {2026, 2, 1}, {2026, 3, 31});
    EXPECT_EQ(costi(), (QStringList{"ART1||40", "ART2||0", "ART2|BLU|0", "ART2|ROSSO|45", "Q'%||0",
                                    "Q'X||0"}));
    // Up to a day before any invoice of ART2: nothing bought yet.
    Disponibilita::costi(form, Disponibilita::Costo::Ultimo, {2026, 1, 1}, {2026, 1, 31});
    EXPECT_EQ(costi().at(3), "ART2|ROSSO|0");
}

TEST_P(Giacenze, OrdiniAperti) {
    // Customer order rows 10 carried 12 (one more than ordered) and 5 never carried; an offer
    // does not count. A closed supplier order still counts.
    sql("INSERT INTO VEN_Head (IDDoc, TipoDocumento) VALUES (1, 2)");
    sql("INSERT INTO VEN_Head (IDDoc, TipoDocumento) VALUES (2, 1)");
    sql("INSERT INTO ACQ_Head (IDDoc, TipoDocumento, Chiuso) VALUES (1, 11, 1)");
    sql("INSERT INTO VEN_Rows (IDDoc, IDRiga, CodArt, Qta, QtaFatturata) VALUES (1, 1, 'ART1', 10, 12)");
    sql("INSERT INTO VEN_Rows (IDDoc, IDRiga, CodArt, Qta, QtaFatturata) VALUES (1, 2, 'ART1', 5, NULL)");
    sql("INSERT INTO VEN_Rows (IDDoc, IDRiga, CodArt, Qta, QtaFatturata) VALUES (2, 1, 'ART1', 50, 0)");
    sql("INSERT INTO ACQ_Rows (IDDoc, IDRiga, CodArt, Qta, QtaFatturata) VALUES (1, 1, 'ART1', 8, 3)");

    const Disponibilita::Ordinato o = Disponibilita::ordiniAperti(form, "ART1");
    EXPECT_DOUBLE_EQ(o.daConsegnare, 3);
    EXPECT_DOUBLE_EQ(o.daRicevere, 5);
    EXPECT_DOUBLE_EQ(Disponibilita::ordiniAperti(form, "ART2").daConsegnare, 0);
}

MOTORI_PROVA(Giacenze);

} // namespace
