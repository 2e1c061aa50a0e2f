#include "AmbienteProva.h"

#include "ContatoriChiavi.h"
#include "CreazioneDatabase.h"
#include "Dialetto.h"
#include "Errori.h"
#include "IvaSpese.h"
#include "Sql.h"
#include "VersioniRecord.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

namespace {

struct TabellaAttesa {
    const char* tabella;
    std::vector<const char*> colonne;
};

const std::vector<TabellaAttesa>& tabelleAttese() {
    static const std::vector<TabellaAttesa> t{
#include "colonne_attese.inc"
    };
    return t;
}

class Schema : public ProvaDatabase {
protected:
    QSqlDatabase conn() { return Connessioni::apri(db->parametri()); }
    int conta(const QString& sql, const Parametri& p = {}) {
        return form.GetValore(sql, QStringLiteral("N"), p).toInt();
    }
};

TEST_P(Schema, OgniTabellaHaLeColonneCheIlProgrammaNomina) {
    QSqlDatabase c = conn();
    for (const TabellaAttesa& t : tabelleAttese()) {
        const QString tabella = QString::fromLatin1(t.tabella);
        const QStringList presenti = Dialetto::colonne(c, tabella);
        ASSERT_FALSE(presenti.isEmpty()) << "missing table " << t.tabella;
        QStringList nomi;
        for (const char* colonna : t.colonne) {
            const QString nome = QString::fromLatin1(colonna);
            EXPECT_TRUE(presenti.contains(nome, Qt::CaseInsensitive)) << t.tabella << "." << colonna;
            nomi << Dialetto::nome(nome);
        }
        // The names as the program writes them (digit-leading ones quoted in their case) are
        // accepted by the engine.
        if (!nomi.isEmpty()) {
            EXPECT_NO_THROW(
                Sql::esegui(c, QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0").arg(nomi.join(", "), tabella)))
                << t.tabella;
        }
    }
}

TEST_P(Schema, LeTabelleAChiaveRiservataAccettanoLaSolaChiave) {
    // Table, key, and the column whose NULL marks a row reserved by "Nuovo" and never saved.
    const std::vector<std::pair<QString, std::pair<QString, QString>>> casi{
        {"TAB_Anagrafiche", {"IDAnagrafica", "RagioneSociale"}},
        {"VEN_Head", {"IDDoc", "IDAnagrafica"}},
        {"ACQ_Head", {"IDDoc", "IDAnagrafica"}},
        {"MAG_Head", {"IDMovMag", "CodCausale"}},
        {"PrimaNota_Head", {"IDPrimaNota", "DataDocumento"}},
        {"TAB_AbiCab", {"IDAbiCab", "Descrizione"}},
    };
    for (const auto& [tabella, colonne] : casi) {
        const auto& [chiave, segno] = colonne;
        EXPECT_NO_THROW(form.EseguiQuery(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (:k)").arg(tabella, chiave), {{"k", 7}}))
            << tabella.toStdString();
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) AS N FROM %1 WHERE %2 = :k AND %3 IS NULL")
                            .arg(tabella, chiave, segno),
                        {{"k", 7}}),
                  1)
            << tabella.toStdString();
        // The key is unique.
        EXPECT_THROW(form.EseguiQuery(QStringLiteral("INSERT INTO %1 (%2) VALUES (:k)").arg(tabella, chiave),
                                      {{"k", 7}}),
                     ErroreDatabase)
            << tabella.toStdString();
    }
}

TEST_P(Schema, TestiSenzaRiguardoAMaiuscole) {
    form.EseguiQuery("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES (:c, :d, 22)",
                     {{"c", "IVA22"}, {"d", "Aliquota ordinaria"}});
    EXPECT_EQ(conta("SELECT COUNT(*) AS N FROM TAB_IVA WHERE CodIVA = 'iva22'"), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) AS N FROM TAB_IVA WHERE CodIVA = :c", {{"c", "iva22"}}), 1);
    EXPECT_EQ(
        form.GetTesto("SELECT Descrizione FROM TAB_IVA WHERE CodIVA = :c", "Descrizione", {{"c", "Iva22"}}),
        "Aliquota ordinaria");
    // A code differing only in case is the same code.
    EXPECT_THROW(
        form.EseguiQuery("INSERT INTO TAB_IVA (CodIVA, Descrizione) VALUES (:c, 'x')", {{"c", "iva22"}}),
        ErroreDatabase);

    int id = 0;
    for (const char* nome : {"gamma", "Beta", "alfa"})
        form.EseguiQuery("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale) VALUES (:k, :r)",
                         {{"k", ++id}, {"r", nome}});
    QSqlQuery q = Sql::esegui(conn(), "SELECT RagioneSociale FROM TAB_Anagrafiche ORDER BY RagioneSociale");
    QStringList ordine;
    while (q.next())
        ordine << q.value(0).toString();
    EXPECT_EQ(ordine, (QStringList{"alfa", "Beta", "gamma"}));
}

TEST_P(Schema, DatiIniziali) {
    for (const char* tabella : {"TAB_ParametriAzienda", "SCAD_ParametriIVA", "Report_Default"})
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) AS N FROM %1").arg(QLatin1String(tabella))), 1)
            << tabella;
    EXPECT_EQ(form.GetTesto("SELECT LUNCODICEARTICOLO FROM TAB_ParametriAzienda", "LUNCODICEARTICOLO"), "25");
    EXPECT_EQ(form.GetTesto("SELECT IVATrimestrale FROM SCAD_ParametriIVA", "IVATrimestrale"), "0");

    // Customer and supplier accounts, both sub-accounts, and payment type 2.
    EXPECT_EQ(conta("SELECT COUNT(*) AS N FROM TAB_PianoDeiConti WHERE CodConto IN ('1.001', '2.001') "
                    "AND TipoConto = 0"),
              2);
    EXPECT_EQ(conta("SELECT COUNT(*) AS N FROM TAB_TipologiePagamento WHERE IDTipologiaPagamento = 2"), 1);

    // The nine stock reasons; the manual stock window offers the four with CodBollettario 1 or 2.
    EXPECT_EQ(conta("SELECT COUNT(*) AS N FROM MAG_CausaliMagazzino WHERE CodCausale IN "
                    "('CAR', 'CPF', 'ACQ', 'NC', 'SCAR', 'SMP', 'VEND', 'SCON', 'NCR')"),
              9);
    QSqlQuery q = Sql::esegui(conn(), "SELECT CodCausale FROM MAG_CausaliMagazzino WHERE CodBollettario = 1 "
                                      "OR CodBollettario = 2 ORDER BY CodCausale");
    QStringList manuali;
    while (q.next())
        manuali << q.value(0).toString();
    EXPECT_EQ(manuali, (QStringList{"CAR", "CPF", "SCAR", "SCON"}));
}

// A company created before the footers kept the costs' VAT code and rate and before the VAT
// registers' index: the update adds the columns, empty, keeping the documents, and the index; a
// second update, on a company up to date, changes nothing.
TEST_P(Schema, LAggiornamentoAggiungeLeColonneVenuteDopo) {
    form.EseguiQuery("INSERT INTO VEN_Footer (IDDoc, SpeseIncasso) VALUES (1, 5)");
    const char* tabelle[] = {"VEN_Footer", "ACQ_Footer"};
    const char* colonne[] = {"CodIVASpese", "PercIVASpese"};
    comeVersionePrecedente(conn());
    for (int volta = 1; volta <= 2; ++volta) {
        SCOPED_TRACE(volta);
        CreazioneDatabase::aggiorna(db->parametri());
        for (const char* t : tabelle) {
            for (const char* c : colonne)
                EXPECT_TRUE(Dialetto::colonne(conn(), t).contains(c, Qt::CaseInsensitive)) << t << "." << c;
            EXPECT_FALSE(Dialetto::aggiungiIndice(conn(), QStringLiteral("ix_%1_Iva").arg(t), t, "IDDoc"))
                << t;
        }
    }
    EXPECT_EQ(conta("SELECT COUNT(*) AS N FROM VEN_Footer WHERE SpeseIncasso = 5 AND CodIVASpese IS NULL "
                    "AND PercIVASpese IS NULL"),
              1);
    // The columns take what a save writes, as the schema's own do.
    form.EseguiQuery("UPDATE VEN_Footer SET CodIVASpese = 'x', PercIVASpese = 22.5");
    EXPECT_EQ(conta("SELECT COUNT(*) AS N FROM VEN_Footer WHERE CodIVASpese = 'X' AND PercIVASpese = 22.5"),
              1);
}

// The update makes the key counters a company lacks (an earlier version, or a new company, makes
// each at the table's first key), started past the keys stored; a second update, on a company that
// has them all, makes nothing and moves none. The embedded engine's counters are rows made at the
// first key, which its write lock takes in turn: only the keys are checked there.
TEST_P(Schema, LAggiornamentoFaIContatoriDelleChiaviMancanti) {
    const bool pg = GetParam() == Motore::PostgreSQL;
    const char* tabelle[] = {"tab_anagrafiche", "tab_abicab", "ven_head", "acq_head",
                             "mag_head",        "primanota_head", "scadenze"};
    const auto contatori = [&] {
        int n = 0;
        for (const char* t : tabelle)
            n += conta(QStringLiteral("SELECT COUNT(*) AS N FROM pg_class WHERE relkind = 'S' AND relname = :s"),
                       {{"s", QStringLiteral("chiavi_%1").arg(QLatin1String(t))}});
        return n;
    };
    form.EseguiQuery("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale) VALUES (7, 'Esistente')");
    if (pg)
        EXPECT_EQ(contatori(), 0);
    for (int volta = 1; volta <= 2; ++volta) {
        SCOPED_TRACE(volta);
        CreazioneDatabase::aggiorna(db->parametri());
        if (pg)
            EXPECT_EQ(contatori(), 7);
    }
    EXPECT_EQ(ContatoriChiavi::prendi(conn(), "TAB_Anagrafiche", "IDAnagrafica"), QList<qlonglong>{8});
    EXPECT_EQ(ContatoriChiavi::prendi(conn(), "MAG_Head", "IDMovMag"), QList<qlonglong>{1});
}

// A write of a versioned row that changes what a window of the record shows or writes gives it a
// version never handed out before, whatever the statement names (but a reservation's first row): a
// record deleted and made again under its code, or written by a statement that leaves the column out
// or sets it itself, never shows a version an edit read. A write that changes no value, or only what
// no window shows (an item's last supplier, a party's role flags), keeps the version. A company of an
// earlier version, whose versions counted each record's saves, gets the counter past the highest
// version stored, and the triggers; one of the version before, whose triggers moved the version at
// every write, gets the rule; a second update changes nothing.
TEST_P(Schema, OgniScritturaDaAlRecordUnaVersioneMaiDataPrima) {
    const auto versione = [&](const char* tabella, const char* chiave, const QVariant& k) {
        return form
            .GetValore(QStringLiteral("SELECT Versione FROM %1 WHERE %2 = :k").arg(tabella, chiave),
                       QStringLiteral("Versione"), {{"k", k}})
            .toLongLong();
    };
    const struct {
        const char* scrittura;
        bool muove;
    } scritture[] = {
        {"UPDATE TAB_Anagrafiche SET Fornitore = 1 WHERE IDAnagrafica = 7", false},
        {"UPDATE TAB_Anagrafiche SET Cliente = 0, Vettore = 1, Agente = 1 WHERE IDAnagrafica = 7", false},
        {"UPDATE TAB_Anagrafiche SET RagioneSociale = 'Rossi' WHERE IDAnagrafica = 7", false},
        {"UPDATE TAB_Anagrafiche SET RagioneSociale = 'ROSSI' WHERE IDAnagrafica = 7", true},
        {"UPDATE TAB_Anagrafiche SET Telefono = '051 1' WHERE IDAnagrafica = 7", true},
        {"UPDATE TAB_Anagrafiche SET Versione = Versione + 1 WHERE IDAnagrafica = 7", true},
        {"UPDATE TAB_Anagrafiche SET Versione = 0 WHERE IDAnagrafica = 7", true},
        {"UPDATE MAG_AnagArticoli SET IDUltFornitore = 7 WHERE CodArt = 'A1'", false},
        {"UPDATE MAG_AnagArticoli SET IDUltFornitore = NULL WHERE CodArt = 'A1'", false},
        {"UPDATE MAG_AnagArticoli SET CostoStandard = 2.5 WHERE CodArt = 'A1'", false},
        {"UPDATE MAG_AnagArticoli SET CostoStandard = 3 WHERE CodArt = 'A1'", true},
        {"UPDATE TAB_IVA SET Versione = 40 WHERE CodIVA = '22'", true},
        {"DELETE FROM TAB_IVA WHERE CodIVA = '22'", true},
        {"INSERT INTO TAB_IVA (CodIVA, Descrizione) VALUES ('22', 'Creata altrove')", true},
        {"UPDATE TAB_IVA SET Descrizione = 'Cambiata' WHERE CodIVA = '22'", true},
        {"UPDATE TAB_IVA SET Descrizione = 'Cambiata' WHERE CodIVA = '22'", false},
    };
    enum class Ditta { Nuova, SenzaContatore, MosseDaOgniScrittura };
    for (const Ditta ditta : {Ditta::Nuova, Ditta::SenzaContatore, Ditta::MosseDaOgniScrittura}) {
        SCOPED_TRACE(ditta == Ditta::Nuova             ? "ditta nuova"
                     : ditta == Ditta::SenzaContatore ? "ditta di una versione precedente"
                                                       : "ditta della versione precedente");
        form.EseguiQuery("DELETE FROM TAB_IVA");
        form.EseguiQuery("DELETE FROM TAB_Anagrafiche");
        form.EseguiQuery("DELETE FROM MAG_AnagArticoli");
        form.EseguiQuery("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente) VALUES (7, 'Rossi', 1)");
        form.EseguiQuery("INSERT INTO TAB_IVA (CodIVA, Descrizione) VALUES ('22', 'Ordinaria')");
        form.EseguiQuery("INSERT INTO MAG_AnagArticoli (CodArt, Descrizione, CostoStandard) VALUES ('A1', 'Vite', 2.5)");
        if (ditta == Ditta::SenzaContatore) {
            comeVersionePrecedente(conn());
            // Counted by the saves of each record.
            form.EseguiQuery("UPDATE TAB_IVA SET Versione = 41");
            form.EseguiQuery("UPDATE TAB_Anagrafiche SET Versione = 3");
        }
        if (ditta == Ditta::MosseDaOgniScrittura) {
            conVersioniMosseDaOgniScrittura(conn());
            const qlonglong prima = versione("TAB_Anagrafiche", "IDAnagrafica", 7);
            form.EseguiQuery("UPDATE TAB_Anagrafiche SET Fornitore = 1 WHERE IDAnagrafica = 7");
            ASSERT_GT(versione("TAB_Anagrafiche", "IDAnagrafica", 7), prima);
            form.EseguiQuery("UPDATE TAB_Anagrafiche SET Fornitore = 0 WHERE IDAnagrafica = 7");
        }
        if (ditta != Ditta::Nuova) {
            ASSERT_FALSE(VersioniRecord::mancanti(conn()).nessuna());
            for (int volta = 1; volta <= 2; ++volta)
                CreazioneDatabase::aggiorna(db->parametri());
            EXPECT_TRUE(VersioniRecord::mancanti(conn()).nessuna());
        }
        if (ditta == Ditta::SenzaContatore)
            EXPECT_EQ(versione("TAB_IVA", "CodIVA", "22"), 41);
        qlonglong ultima = std::max({versione("TAB_IVA", "CodIVA", "22"), versione("TAB_Anagrafiche", "IDAnagrafica", 7),
                                     versione("MAG_AnagArticoli", "CodArt", "A1")});
        for (const auto& [scrittura, muove] : scritture) {
            SCOPED_TRACE(scrittura);
            const QString s = QString::fromUtf8(scrittura);
            const auto attuale = [&] {
                return s.contains("TAB_Anagrafiche")    ? versione("TAB_Anagrafiche", "IDAnagrafica", 7)
                       : s.contains("MAG_AnagArticoli") ? versione("MAG_AnagArticoli", "CodArt", "A1")
                                                        : versione("TAB_IVA", "CodIVA", "22");
            };
            const qlonglong prima = attuale();
            form.EseguiQuery(s);
            if (s.startsWith("DELETE"))
                continue;
            const qlonglong v = attuale();
            if (muove) {
                EXPECT_GT(v, ultima);
                ultima = v;
            } else {
                EXPECT_EQ(v, prima);
            }
        }
        // A reservation's row, its key fresh from its counter, starts at 0 as a workstation of an
        // earlier version expects; its first save moves it.
        form.EseguiQuery("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RiservataDa) VALUES (8, 'altra')");
        EXPECT_EQ(versione("TAB_Anagrafiche", "IDAnagrafica", 8), 0);
        form.EseguiQuery("UPDATE TAB_Anagrafiche SET RagioneSociale = 'Verdi' WHERE IDAnagrafica = 8");
        EXPECT_GT(versione("TAB_Anagrafiche", "IDAnagrafica", 8), ultima);
    }
}

// A column added to a versioned table (by a later update) is watched by its triggers once the
// update has run: on SQLite the triggers name each column, and the next look finds them out of date.
TEST_P(Schema, UnaColonnaAggiuntaMuoveLaVersione) {
    form.EseguiQuery("INSERT INTO TAB_IVA (CodIVA, Descrizione) VALUES ('22', 'Ordinaria')");
    Dialetto::aggiungiColonna(conn(), "TAB_IVA", "NotaProva", "@TESTO@");
    if (GetParam() == Motore::SQLite)
        EXPECT_EQ(VersioniRecord::mancanti(conn()).tabelle, QStringList{"TAB_IVA"});
    CreazioneDatabase::aggiorna(db->parametri());
    EXPECT_TRUE(VersioniRecord::mancanti(conn()).nessuna());
    const QString leggi = "SELECT Versione FROM TAB_IVA WHERE CodIVA = '22'";
    const qlonglong prima = form.GetValore(leggi, "Versione").toLongLong();
    form.EseguiQuery("UPDATE TAB_IVA SET NotaProva = 'x' WHERE CodIVA = '22'");
    EXPECT_GT(form.GetValore(leggi, "Versione").toLongLong(), prima);
}

// Documents saved before the footers kept the costs' VAT code and rate: the update that adds the
// columns fills them from the totals where those name one code; the rest stay NULL, and so does a
// footer emptied again once the columns are there (the filling runs once, with the columns).
TEST_P(Schema, LAggiornamentoRiempieIlCodiceDelleSpeseDaiTotali) {
    // "A" was 20 % when the documents were saved and is 21 % now; "V" came later at 20 %.
    for (const char* iva : {"'22', 22", "'10', 10", "'4', 4", "'4B', 4", "'5A', 5", "'5B', 5", "'ES', 0",
                            "'NI', 0", "'A', 21", "'V', 20"})
        form.EseguiQuery(QStringLiteral("INSERT INTO TAB_IVA (CodIVA, PercIVA) VALUES (%1)").arg(iva));
    form.EseguiQuery("UPDATE TAB_ParametriAzienda SET CodIVABolli = '5B'");
    const struct {
        const char* famiglia; // VEN or ACQ
        int id, tipo;
        std::vector<std::pair<const char*, double>> righe; // code and VAT of each row
        double incasso, spedizione, totImposta;
        const char* atteso; // code ("-" for none) and rate filled, or "<null>"
    } casi[] = {
        {"VEN", 1, 4, {{"22", 204.84}}, 3.5, 0, 205.61, "22 22"},
        {"VEN", 2, 4, {{"22", 180.84}}, 0, 3.5, 181.61, "22 22"},
        // Each code's VAT to the cent (0,125 is 0,13), then the costs' 0,50 at 10 %.
        {"VEN", 3, 4, {{"22", 22}, {"4", 0.0625}, {"4", 0.0625}}, 2, 3, 22.63, "10 10"},
        // A credit note keeps its head VAT negative.
        {"VEN", 4, 5, {{"22", 22}}, 5, 0, -23.10, "22 22"},
        {"ACQ", 4, 13, {{"10", 10}}, 5, 0, 11.10, "22 22"},
        // Six codes: more than the footer's slots hold.
        {"VEN",
         5,
         4,
         {{"22", 2.2}, {"10", 1}, {"4", 0.4}, {"5A", 0.5}, {"5B", 0.5}, {"ES", 0}},
         5,
         0,
         5.70,
         "22 22"},
        // Two codes at the rate that fits: the parameter's; neither the parameter: the first.
        {"VEN", 6, 4, {{"22", 22}}, 10, 0, 22.50, "5B 5"},
        {"VEN", 9, 4, {{"22", 22}}, 10, 0, 22.40, "4 4"},
        // No costs: nothing to keep.
        {"VEN", 7, 4, {{"22", 22}}, 0, 0, 22, "<null>"},
        {"ACQ", 7, 13, {{"22", 22}}, 0, 0, 22, "<null>"},
        // VAT on the costs at a rate no code has (7 %): that rate, no code.
        {"ACQ", 8, 13, {{"22", 22}}, 10, 0, 22.70, "- 7"},
        // Costs charged no VAT (no expense code then), with two 0 % codes now: no code, no VAT.
        {"VEN", 10, 4, {{"22", 180.84}}, 5, 0, 180.84, "- 0"},
        {"ACQ", 10, 13, {{"22", 22}}, 3, 2, 22, "- 0"},
        // At "A" when it was 20 %: the code at 20 % now.
        {"VEN", 11, 4, {{"22", 22}}, 10, 0, 24, "V 20"},
        // The head's VAT has the sign of the kind, not of the total: an invoice whose rows are
        // negative keeps its VAT negative, a credit note with negative rows has it positive.
        {"VEN", 12, 4, {{"22", -22}}, 5, 0, -20.90, "22 22"},
        {"VEN", 13, 5, {{"22", -22}}, 5, 0, 20.90, "22 22"},
        {"ACQ", 11, 25, {{"22", -22}}, 5, 0, 20.90, "22 22"},
        {"ACQ", 12, 25, {{"22", 22}}, 5, 0, -23.10, "22 22"},
        {"ACQ", 13, 13, {{"10", -10}}, 5, 0, -8.90, "22 22"},
        // Negative rows with costs charged no VAT; rows that cancel out.
        {"VEN", 14, 4, {{"22", -22}}, 5, 0, -22, "- 0"},
        {"VEN", 15, 4, {{"22", 22}, {"22", -22}}, 5, 0, 1.10, "22 22"},
    };
    for (const auto& c : casi) {
        const QString f = QString::fromLatin1(c.famiglia);
        form.EseguiQuery(QStringLiteral("INSERT INTO %1_Head (IDDoc, TipoDocumento, TotImposta) "
                                        "VALUES (:id, :tipo, :iva)")
                             .arg(f),
                         {{"id", c.id}, {"tipo", c.tipo}, {"iva", c.totImposta}});
        int riga = 0;
        for (const auto& [codice, iva] : c.righe)
            form.EseguiQuery(
                QStringLiteral(
                    "INSERT INTO %1_Rows (IDDoc, IDRiga, CodIVA, Imposta) VALUES (:id, :r, :c, :iva)")
                    .arg(f),
                {{"id", c.id}, {"r", ++riga}, {"c", codice}, {"iva", iva}});
        form.EseguiQuery(QStringLiteral("INSERT INTO %1_Footer (IDDoc, SpeseIncasso, SpeseSped) "
                                        "VALUES (:id, :i, :s)")
                             .arg(f),
                         {{"id", c.id}, {"i", c.incasso}, {"s", c.spedizione}});
    }
    comeVersionePrecedente(conn());
    auto codice = [this](const QString& famiglia, int id) {
        QSqlQuery q = Sql::esegui(
            conn(),
            QStringLiteral("SELECT CodIVASpese, PercIVASpese FROM %1_Footer WHERE IDDoc = :id").arg(famiglia),
            {{"id", id}});
        if (!q.next())
            return QStringLiteral("<none>");
        if (q.value(0).isNull() && q.value(1).isNull())
            return QStringLiteral("<null>");
        return (q.value(0).isNull() ? QStringLiteral("-") : q.value(0).toString()) + " " +
               QString::number(q.value(1).toDouble());
    };
    // What a save reads for a footer not filled yet is what the filling writes.
    for (const char* piede : {"VEN_Footer", "ACQ_Footer"}) {
        Sql::esegui(conn(), QString("ALTER TABLE %1 ADD COLUMN CodIVASpese ").arg(piede) +
                                Dialetto::tipi("@TESTO@", GetParam()));
        Sql::esegui(conn(), QString("ALTER TABLE %1 ADD COLUMN PercIVASpese ").arg(piede) +
                                Dialetto::tipi("@IMPORTO@", GetParam()));
    }
    for (const auto& c : casi)
        if (qstrcmp(c.atteso, "<null>") != 0) {
            const IvaSpese::CodiceSpese s =
                IvaSpese::delDocumento(conn(), QString("%1_Footer").arg(c.famiglia), c.id);
            EXPECT_EQ(
                ((s.codice.isEmpty() ? "-" : s.codice) + " " + QString::number(s.aliquota)).toStdString(),
                c.atteso)
                << c.famiglia << " " << c.id;
        }
    // So is what a print reads for it (the keys of both families at once, the ones without costs
    // among them, give what each footer is filled with, and nothing for those without costs), both
    // in the scratch table and as the filling gives them back, here over more keys than one
    // statement takes (keys without a footer between them).
    IvaSpese::preparaCompletati(conn());
    QHash<QString, QHash<qlonglong, IvaSpese::Completato>> completati;
    for (const char* famiglia : {"VEN", "ACQ"}) {
        QVector<qlonglong> chiavi;
        for (const auto& c : casi)
            if (qstrcmp(c.famiglia, famiglia) == 0)
                chiavi << c.id;
        QVector<qlonglong> senzaPiede;
        for (qlonglong k = 0; k < IvaSpese::PerVolta; ++k)
            senzaPiede << 1000 + k;
        chiavi = chiavi.mid(0, chiavi.size() / 2) + senzaPiede + chiavi.mid(chiavi.size() / 2);
        completati[famiglia] =
            IvaSpese::completa(conn(), *IvaSpese::tabelle(QString("%1_Footer").arg(famiglia)), chiavi);
    }
    for (const auto& c : casi) {
        const auto dato = completati[c.famiglia].constFind(c.id);
        EXPECT_EQ(dato == completati[c.famiglia].cend()
                      ? std::string("<null>")
                      : ((dato->codice.isNull() ? QString("-") : dato->codice.toString()) + " " +
                         QString::number(dato->aliquota))
                            .toStdString(),
                  c.atteso)
            << c.famiglia << " " << c.id;
    }
    for (const auto& c : casi) {
        QSqlQuery q = Sql::esegui(
            conn(), "SELECT CodIVA, PercIVA FROM Report_IvaSpese WHERE Piede = :p AND IDDoc = :id",
            {{"p", QString("%1_Footer").arg(c.famiglia)}, {"id", c.id}});
        const std::string letto = !q.next() ? "<null>"
                                            : ((q.value(0).isNull() ? QString("-") : q.value(0).toString()) +
                                               " " + QString::number(q.value(1).toDouble()))
                                                  .toStdString();
        EXPECT_EQ(letto, c.atteso) << c.famiglia << " " << c.id;
        EXPECT_FALSE(q.next());
    }

    CreazioneDatabase::aggiorna(db->parametri());
    for (const auto& c : casi)
        EXPECT_EQ(codice(c.famiglia, c.id).toStdString(), c.atteso) << c.famiglia << " " << c.id;

    // A footer left empty again (as a workstation of the earlier version saves it) is filled at the
    // next login; the filling leaves a footer that has a code as it is. Batches of one footer
    // reach every footer as one batch does.
    form.EseguiQuery(
        "UPDATE VEN_Footer SET CodIVASpese = NULL, PercIVASpese = NULL WHERE IDDoc IN (2, 10, 11)");
    form.EseguiQuery("UPDATE VEN_Footer SET CodIVASpese = '10', PercIVASpese = 10 WHERE IDDoc = 4");
    CreazioneDatabase::riempiIvaSpese(db->parametri(), "VEN_Footer", 1);
    EXPECT_EQ(codice("VEN", 2).toStdString(), "22 22");
    EXPECT_EQ(codice("VEN", 10).toStdString(), "- 0");
    EXPECT_EQ(codice("VEN", 11).toStdString(), "V 20");
    EXPECT_EQ(codice("VEN", 4).toStdString(), "10 10");
    form.EseguiQuery("UPDATE VEN_Footer SET CodIVASpese = NULL, PercIVASpese = NULL WHERE IDDoc = 6");
    CreazioneDatabase::aggiorna(db->parametri());
    EXPECT_EQ(codice("VEN", 6).toStdString(), "5B 5");
}

// A company whose stock rows lack the movement's date and load mark gets them at login, filled from
// the heads, with the triggers that keep them from then on and their indexes; so does one that has
// the date but not the mark (as the version before left it).
TEST_P(Schema, LAggiornamentoDaAlleRigheLaDataDelMovimento) {
    Sql::esegui(conn(), "INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale) VALUES (5, 'Fornitore')");
    for (const auto& [id, data, anagrafica] :
         {std::tuple{1, QDate(2024, 3, 1), QVariant(5)}, std::tuple{2, QDate(2023, 12, 31), QVariant()}}) {
        Sql::esegui(
            conn(),
            "INSERT INTO MAG_Head (IDMovMag, CodCausale, DataDoc, IDAnagrafica) VALUES (:id, 'CAR', :d, :a)",
            {{"id", id}, {"d", data}, {"a", anagrafica}});
        for (int riga = 1; riga <= 2; ++riga)
            Sql::esegui(conn(), "INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta) VALUES (:id, :r, 'A', 1)",
                        {{"id", id}, {"r", riga}});
    }
    const auto fuoriData = [this] {
        return conta(
            "SELECT COUNT(*) AS N FROM MAG_Rows r INNER JOIN MAG_Head h ON h.IDMovMag = r.IDMovMag "
            "WHERE r.DataMov IS NULL OR r.DataMov <> h.DataDoc OR r.CaricoFornitore IS NULL OR "
            "r.CaricoFornitore <> CASE WHEN h.CodCausale IN ('ACQ','CAR','CPF') AND h.IDAnagrafica IS "
            "NOT NULL THEN 1 ELSE 0 END");
    };
    const auto carichi = [this] {
        return conta("SELECT COUNT(*) AS N FROM MAG_Rows WHERE CaricoFornitore = 1");
    };
    comeVersionePrecedente(conn());
    CreazioneDatabase::aggiorna(db->parametri());
    for (const char* indice :
         {"ix_MAG_Rows_CodArt_DataMov", "ix_MAG_Rows_CodArt_Fornitore", "ix_MAG_Rows_DaCompletare"})
        EXPECT_FALSE(Dialetto::aggiungiIndice(conn(), indice, "MAG_Rows", "CodArt")) << indice;
    EXPECT_EQ(fuoriData(), 0) << "filled from the heads";
    EXPECT_EQ(carichi(), 2);
    // Kept by the triggers: a head given a new date, a party, another reason, a row written without
    // them, before or after its head.
    Sql::esegui(conn(), "UPDATE MAG_Head SET DataDoc = :d WHERE IDMovMag = 2", {{"d", QDate(2024, 5, 2)}});
    Sql::esegui(conn(), "UPDATE MAG_Head SET IDAnagrafica = 5 WHERE IDMovMag = 2");
    EXPECT_EQ(carichi(), 4);
    Sql::esegui(conn(), "UPDATE MAG_Head SET CodCausale = 'VEND' WHERE IDMovMag = 1");
    EXPECT_EQ(carichi(), 2);
    Sql::esegui(conn(), "INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta) VALUES (1, 3, 'A', 1)");
    Sql::esegui(conn(), "INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta) VALUES (3, 1, 'A', 1)");
    Sql::esegui(conn(),
                "INSERT INTO MAG_Head (IDMovMag, CodCausale, DataDoc, IDAnagrafica) VALUES (3, 'CPF', :d, 5)",
                {{"d", QDate(2022, 1, 1)}});
    EXPECT_EQ(fuoriData(), 0) << "kept by the triggers";
    EXPECT_EQ(carichi(), 3);
    EXPECT_EQ(conta("SELECT COUNT(*) AS N FROM MAG_Rows"), 6);

    // The date there, the mark not: added, filled and kept likewise.
    for (const char* i : {"ix_MAG_Rows_CodArt_Fornitore", "ix_MAG_Rows_DaCompletare"})
        Sql::esegui(conn(), QStringLiteral("DROP INDEX %1").arg(QLatin1String(i)));
    if (GetParam() == Motore::SQLite)
        for (const char* t : {"tr_MAG_Rows_DataMov", "tr_MAG_Head_DataMov_Nuova", "tr_MAG_Head_DataMov"})
            Sql::esegui(conn(), QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(t)));
    else
        Sql::esegui(conn(), "DROP TRIGGER tr_MAG_Rows_DataMov ON MAG_Rows");
    Sql::esegui(conn(), "ALTER TABLE MAG_Rows DROP COLUMN CaricoFornitore");
    // The version before's walk, for the date alone, over.
    Sql::esegui(conn(), "DELETE FROM StatoRiempimenti");
    Sql::esegui(conn(), "INSERT INTO StatoRiempimenti (Tabella, UltimaChiave) VALUES ('MAG_Rows', 3)");
    CreazioneDatabase::aggiorna(db->parametri());
    EXPECT_EQ(fuoriData(), 0) << "filled from the heads";
    EXPECT_EQ(carichi(), 3);
    EXPECT_FALSE(Dialetto::aggiungiIndice(conn(), "ix_MAG_Rows_CodArt_Fornitore", "MAG_Rows", "CodArt"));
    Sql::esegui(conn(), "UPDATE MAG_Head SET IDAnagrafica = NULL WHERE IDMovMag = 3");
    EXPECT_EQ(carichi(), 2) << "kept by the triggers";
}

// The stock rows' filling walks the table once by key, going on at each run (a login) from where the
// last one stopped, and never reads again what it walked: a row emptied behind it (as a row an
// earlier version would write) stays empty until the walk is over and the index of the rows still
// empty finds it. A gap in the keys is stepped over.
TEST_P(Schema, IlRiempimentoRiprendeDaDoveEraENonRileggeLeRigheFatte) {
    const QList<int> movimenti{1, 2, 3, 4, 5, 101, 102, 103, 104, 105};
    for (const int id : movimenti) {
        Sql::esegui(conn(), "INSERT INTO MAG_Head (IDMovMag, CodCausale, DataDoc) VALUES (:id, 'CAR', :d)",
                    {{"id", id}, {"d", QDate(2024, 1, 1).addDays(id)}});
        for (int riga = 1; riga <= 2; ++riga)
            Sql::esegui(conn(),
                        "INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta) VALUES (:id, :r, 'A', 1)",
                        {{"id", id}, {"r", riga}});
    }
    comeVersionePrecedente(conn());
    // The first login after the update with no time for the filling: the column, empty.
    CreazioneDatabase::aggiorna(db->parametri(), std::chrono::milliseconds(0));
    const auto piene = [this] {
        QList<int> m;
        QSqlQuery q =
            Sql::esegui(conn(), "SELECT DISTINCT r.IDMovMag FROM MAG_Rows r INNER JOIN MAG_Head h ON "
                                "h.IDMovMag = r.IDMovMag WHERE r.DataMov = h.DataDoc ORDER BY r.IDMovMag");
        while (q.next())
            m << q.value(0).toInt();
        return m;
    };
    ASSERT_EQ(piene(), QList<int>{});
    // Each run with its time already up fills one range of two movements' keys.
    const QDeadlineTimer scaduta(0);
    EXPECT_FALSE(CreazioneDatabase::riempiDataMovimenti(db->parametri(), 2, scaduta));
    EXPECT_EQ(piene(), (QList<int>{1, 2}));
    Sql::esegui(conn(), "UPDATE MAG_Rows SET DataMov = NULL, CaricoFornitore = NULL WHERE IDMovMag = 1");
    Connessioni::chiudiTutte(); // a login of another day
    EXPECT_FALSE(CreazioneDatabase::riempiDataMovimenti(db->parametri(), 2, scaduta));
    EXPECT_EQ(piene(), (QList<int>{2, 3, 4}));
    EXPECT_FALSE(CreazioneDatabase::riempiDataMovimenti(db->parametri(), 2, scaduta));
    EXPECT_EQ(piene(), (QList<int>{2, 3, 4, 5}));
    EXPECT_FALSE(CreazioneDatabase::riempiDataMovimenti(db->parametri(), 2, scaduta));
    EXPECT_EQ(piene(), (QList<int>{2, 3, 4, 5, 101, 102}));
    EXPECT_FALSE(CreazioneDatabase::riempiDataMovimenti(db->parametri(), 2, scaduta));
    EXPECT_TRUE(CreazioneDatabase::riempiDataMovimenti(db->parametri(), 2, scaduta));
    EXPECT_EQ(piene(), (QList<int>{2, 3, 4, 5, 101, 102, 103, 104, 105}));
    // The walk is over: the login builds the indexes on the date, and from the next one on the row
    // left behind is found by the index of the rows still empty.
    CreazioneDatabase::aggiorna(db->parametri());
    EXPECT_FALSE(Dialetto::aggiungiIndice(conn(), "ix_MAG_Rows_DaCompletare", "MAG_Rows", "IDMovMag"));
    EXPECT_FALSE(Dialetto::aggiungiIndice(conn(), "ix_MAG_Rows_CodArt_DataMov", "MAG_Rows", "CodArt"));
    CreazioneDatabase::aggiorna(db->parametri());
    EXPECT_EQ(piene(), movimenti);
}

// A run given the time fills a table in a few batches, not one per `perVolta` keys: each range
// grows to what fills in a moment.
TEST_P(Schema, IlRiempimentoAllargaIPezziFinoAUnMomento) {
    Sql::esegui(conn(),
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                "INSERT INTO MAG_Head (IDMovMag, CodCausale, DataDoc) SELECT i, 'CAR', :d FROM n",
                {{"d", QDate(2024, 5, 1)}});
    Sql::esegui(
        conn(),
        "INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Qta) SELECT IDMovMag, 1, 'A', 1 FROM MAG_Head");
    comeVersionePrecedente(conn());
    CreazioneDatabase::aggiorna(db->parametri(), std::chrono::milliseconds(0));
    // One movement at first: 5,000 batches, a tenth of a second apart on SQLite, would not fit.
    EXPECT_TRUE(CreazioneDatabase::riempiDataMovimenti(db->parametri(), 1, QDeadlineTimer(20000)));
    EXPECT_EQ(conta("SELECT COUNT(*) AS N FROM MAG_Rows WHERE DataMov IS NULL"), 0);
}

MOTORI_PROVA(Schema);

} // namespace
