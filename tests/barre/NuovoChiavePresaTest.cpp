// "Nuovo" of every window with a numeric key when the key it would take is already stored, written
// there with its own key by another path (an import, a workstation on an earlier version): the window
// steps past it to a free key; when every key it tries is refused as taken, it says so in plain words,
// writes nothing and stays as it was.

#include "ProvaFinestre.h"

#include "ActiveBar.h"
#include "AnagraficaBanche.h"
#include "AnagraficaClienti.h"
#include "FattureEmesse/FattureEmesse.h"
#include "FattureRicevute/FattureRicevute.h"
#include "Globali.h"
#include "MovMagazzino.h"
#include "PrimeNote.h"
#include "RegistroFinestre.h"

#include <QCoreApplication>

#include <functional>
#include <memory>
#include <tuple>
#include <vector>

namespace {

using Finestra = std::unique_ptr<FinestraRecord>;

struct Caso {
    const char* nome;
    std::function<Finestra()> crea;
    const char* tabella;
    const char* chiave;
    const char* vuota;    // the column a reservation leaves empty
    const char* altraVia; // a row stored with its own key :k, as an import writes it
};

std::vector<Caso> casi() {
    return {
        {"FattureEmesse", [] { return Finestra(new FattureEmesse(objForm())); }, "VEN_Head", "IDDoc",
         "IDAnagrafica",
         "INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica, NumeroDocumento) VALUES (:k, 4, 12, "
         "'IMP')"},
        {"FattureRicevute", [] { return Finestra(new FattureRicevute(objForm())); }, "ACQ_Head", "IDDoc",
         "IDAnagrafica",
         "INSERT INTO ACQ_Head (IDDoc, TipoDocumento, IDAnagrafica, NumeroDocumento) VALUES (:k, 13, 12, "
         "'IMP')"},
        {"AnagraficaClienti", [] { return Finestra(new AnagraficaClienti(objForm())); }, "TAB_Anagrafiche",
         "IDAnagrafica", "RagioneSociale",
         "INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente) VALUES (:k, 'Importata', 1)"},
        {"AnagraficaBanche", [] { return Finestra(new AnagraficaBanche(objForm())); }, "TAB_AbiCab",
         "IDAbiCab", "Descrizione",
         "INSERT INTO TAB_AbiCab (IDAbiCab, Descrizione) VALUES (:k, 'Importata')"},
        {"MovMagazzino", [] { return Finestra(new MovMagazzino(objForm())); }, "MAG_Head", "IDMovMag",
         "CodCausale",
         "INSERT INTO MAG_Head (IDMovMag, CodCausale, DataDoc, NumDoc) VALUES (:k, 'CAR', '2026-03-01', "
         "'IMP')"},
        {"PrimeNote", [] { return Finestra(new PrimeNote(objForm())); }, "PrimaNota_Head", "IDPrimaNota",
         "DataDocumento",
         "INSERT INTO PrimaNota_Head (IDPrimaNota, CodCausale, DataRegistrazione, DataDocumento) VALUES (:k, "
         "'INC', "
         "'2026-03-15', '2026-03-15')"},
    };
}

using Parametro = std::tuple<Motore, const char*>;

class NuovoChiavePresa : public ProvaFinestreDi<Parametro> {
protected:
    void SetUp() override {
        ProvaFinestreDi::SetUp();
        for (const Caso& c : casi())
            if (QLatin1String(c.nome) == QLatin1String(std::get<1>(GetParam())))
                m_caso = c;
        ASSERT_NE(m_caso.nome, nullptr);
    }
    void TearDown() override {
        RegistroFinestre::azzera();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProvaFinestreDi::TearDown();
    }

    // The keys of the window's table in order, a reservation marked "*".
    QString chiavi() {
        QStringList l;
        RecordsetPtr rs =
            form.GetRecordset(QStringLiteral("SELECT %1, CASE WHEN %2 IS NULL THEN '*' ELSE '' END "
                                             "FROM %3 ORDER BY %1")
                                  .arg(m_caso.chiave, m_caso.vuota, m_caso.tabella));
        for (; !rs->Eof(); rs->MoveNext())
            l << rs->Field(0).toString() + rs->Field(1).toString();
        return l.join(' ');
    }
    // Every insert into the window's table of a key from `da` to `a` refused as a duplicate key, as
    // the engine refuses a key already stored (a key taken where this connection cannot see it);
    // liberaChiavi drops the refusal.
    void rifiutaChiavi(qlonglong da, qlonglong a) {
        const QString t = QString::fromLatin1(m_caso.tabella);
        const QString condizione =
            QStringLiteral("NEW.%1 BETWEEN %2 AND %3").arg(QString::fromLatin1(m_caso.chiave)).arg(da).arg(a);
        if (db->parametri().motore() == Motore::PostgreSQL) {
            form.EseguiQuery(
                QStringLiteral("CREATE OR REPLACE FUNCTION prova_chiave_presa() RETURNS trigger "
                               "LANGUAGE plpgsql AS $$BEGIN IF %1 THEN RAISE unique_violation USING "
                               "MESSAGE = 'duplicate key value violates unique constraint'; END IF; "
                               "RETURN NEW; END$$")
                    .arg(condizione));
            form.EseguiQuery(
                QStringLiteral(
                    "CREATE TRIGGER prova_chiave_presa BEFORE INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION "
                    "prova_chiave_presa()")
                    .arg(t));
        } else {
            form.EseguiQuery(
                QStringLiteral("CREATE TRIGGER prova_chiave_presa BEFORE INSERT ON %1 WHEN %2 BEGIN "
                               "SELECT RAISE(ABORT, 'UNIQUE constraint failed: %1.%3'); END")
                    .arg(t, condizione, QString::fromLatin1(m_caso.chiave)));
        }
    }
    void liberaChiavi() {
        form.EseguiQuery(db->parametri().motore() == Motore::PostgreSQL
                             ? QStringLiteral("DROP TRIGGER prova_chiave_presa ON %1").arg(m_caso.tabella)
                             : QStringLiteral("DROP TRIGGER prova_chiave_presa"));
    }
    // "Nuovo" clicked: the messages shown.
    static QList<Messaggi::Richiesta> nuovo(FinestraRecord& f) {
        RisposteProva r({Messaggi::OK});
        clicStrumento(f, 0);
        return r.richieste;
    }
    // "Annulla" clicked and confirmed; a window left with nothing to show is shown again.
    static void annulla(FinestraRecord& f) {
        {
            RisposteProva r({Messaggi::OK});
            clicStrumento(f, 4);
        }
        ASSERT_FALSE(f.inModifica());
        f.show();
    }
    static QString testi(const QList<Messaggi::Richiesta>& l) {
        QStringList t;
        for (const Messaggi::Richiesta& r : l)
            t << r.intestazione + " " + r.testo;
        return t.join('\n');
    }

    Caso m_caso{};
};

TEST_P(NuovoChiavePresa, NuovoPassaOltreLaChiavePresaORifiutaSenzaScrivereNulla) {
    Finestra f = m_caso.crea();
    f->show();
    // A first "Nuovo", abandoned: the counter has handed out k.
    ASSERT_TRUE(nuovo(*f).isEmpty());
    ASSERT_TRUE(f->inModifica());
    const qlonglong k = f->ID.toLongLong();
    ASSERT_GT(k, 0);
    annulla(*f);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(chiavi(), "");

    // Another path stores the next two keys with their own values.
    for (const qlonglong presa : {k + 1, k + 2})
        form.EseguiQuery(QString::fromLatin1(m_caso.altraVia), {{"k", presa}});
    const QString prese = QString("%1 %2").arg(k + 1).arg(k + 2);
    {
        const QList<Messaggi::Richiesta> detti = nuovo(*f);
        EXPECT_TRUE(detti.isEmpty()) << testi(detti).toStdString();
    }
    ASSERT_TRUE(f->inModifica());
    EXPECT_EQ(f->ID.toLongLong(), k + 3);
    EXPECT_EQ(chiavi(), QString("%1 %2*").arg(prese).arg(k + 3));
    annulla(*f);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(chiavi(), prese);

    // The next key taken where the window's connection does not see it: the counter steps past it too.
    rifiutaChiavi(k + 4, k + 4);
    {
        const QList<Messaggi::Richiesta> detti = nuovo(*f);
        EXPECT_TRUE(detti.isEmpty()) << testi(detti).toStdString();
    }
    ASSERT_TRUE(f->inModifica());
    EXPECT_EQ(f->ID.toLongLong(), k + 5);
    annulla(*f);
    ASSERT_FALSE(HasFatalFailure());
    liberaChiavi();

    // Every key tried is refused as taken: one message in plain words, nothing written, the window as
    // it was (out of edit, on what it showed).
    rifiutaChiavi(k, k + 1000);
    const QVariant mostrato = f->ID;
    {
        const QList<Messaggi::Richiesta> detti = nuovo(*f);
        ASSERT_EQ(detti.size(), 1) << testi(detti).toStdString();
        const QString& t = detti[0].testo;
        SCOPED_TRACE(t.toStdString());
        EXPECT_EQ(detti[0].intestazione, "Non è possibile iniziare il nuovo inserimento:");
        EXPECT_TRUE(t.contains("risultano già usate nel database"));
        EXPECT_TRUE(t.contains("Nel database non è stato scritto nulla e la finestra è rimasta com'era"));
        for (const char* grezzo : {"Error", "UNIQUE", "duplicate", "constraint"})
            EXPECT_FALSE(t.contains(grezzo, Qt::CaseInsensitive)) << grezzo;
    }
    EXPECT_FALSE(f->inModifica());
    EXPECT_TRUE(f->ActiveBar21->Tools(0).isEnabled());
    EXPECT_EQ(f->ID, mostrato);
    EXPECT_EQ(chiavi(), prese);

    // Once the keys are free again, "Nuovo" takes a key never handed out before.
    liberaChiavi();
    {
        const QList<Messaggi::Richiesta> detti = nuovo(*f);
        EXPECT_TRUE(detti.isEmpty()) << testi(detti).toStdString();
    }
    ASSERT_TRUE(f->inModifica());
    EXPECT_GT(f->ID.toLongLong(), k + 5);
    annulla(*f);
    EXPECT_EQ(chiavi(), prese);
}

std::vector<const char*> nomiCasi() {
    std::vector<const char*> n;
    for (const Caso& c : casi())
        n.push_back(c.nome);
    return n;
}

std::string nomeProva(const ::testing::TestParamInfo<Parametro>& info) {
    return std::string(std::get<1>(info.param)) + "_" +
           nomeMotore(::testing::TestParamInfo<Motore>(std::get<0>(info.param), info.index));
}

INSTANTIATE_TEST_SUITE_P(Finestre, NuovoChiavePresa,
                         ::testing::Combine(::testing::ValuesIn(motoriProva()),
                                            ::testing::ValuesIn(nomiCasi())),
                         nomeProva);

} // namespace
