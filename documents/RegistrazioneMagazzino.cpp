#include "RegistrazioneMagazzino.h"

#include "Dialetto.h"
#include "Disponibilita.h"
#include "Errori.h"
#include "QN7Form.h"
#include "RegistrazioniComuni.h"
#include "Sql.h"
#include "Transazione.h"

#include <QSqlQuery>

using namespace RegistrazioniComuni;

namespace RegistrazioneMagazzino {

namespace {

QStringList nonVuote(const QStringList& l) {
    QStringList r;
    for (const QString& s : l)
        if (!s.isEmpty() && !r.contains(s))
            r << s;
    return r;
}

// The head of the document under any of `causali`, rewritten as `causale` from warehouse
// `codDep`, or a new one; its rows replaced by the document's. Returns its key.
qlonglong scriviMovimento(const QSqlDatabase& db, const TestaDocumento& testa, const QString& numero,
                          const RegoleRegistrazione& regole, const QStringList& causali,
                          const QString& causale, const QString& codDep) {
    Colonne testata{{QStringLiteral("CodCausale"), causale},
                    {QStringLiteral("CodDep"), testo(codDep)},
                    {QStringLiteral("DataDoc"), data(testa.dataDocumento)},
                    {QStringLiteral("NumDoc"), testo(numero)},
                    {QStringLiteral("Totale"), testa.totDocumentoMostrato},
                    {QStringLiteral("IDAnagrafica"), testa.idAnagrafica},
                    {QStringLiteral("IDDoc"), testa.idDoc},
                    {QStringLiteral("TipoCliFor"), regole.tipoCliFor}};
    if (regole.ultimaModificaMagazzino)
        testata.append({QStringLiteral("UltimaModifica"), QDate::currentDate()});

    Parametri cerca{{QStringLiteral("id"), testa.idDoc}};
    QStringList segnaposto;
    for (int i = 0; i < causali.size(); ++i) {
        segnaposto << QStringLiteral(":c%1").arg(i);
        cerca.insert(QStringLiteral("c%1").arg(i), causali[i]);
    }
    qlonglong mov = 0;
    {
        QSqlQuery q = Sql::esegui(db,
                                  QStringLiteral("SELECT IDMovMag FROM MAG_Head WHERE IDDoc = :id AND "
                                                 "CodCausale IN (%1) ORDER BY IDMovMag")
                                      .arg(segnaposto.join(QStringLiteral(", "))),
                                  cerca);
        if (q.next())
            mov = q.value(0).toLongLong();
    }
    const bool esistente = mov > 0;
    if (esistente) {
        aggiorna(db, QStringLiteral("MAG_Head"), testata, QStringLiteral("IDMovMag = :mov"),
                 {{QStringLiteral("mov"), mov}});
    } else {
        mov =
            conNuovaChiave(db, QStringLiteral("MAG_Head"), QStringLiteral("IDMovMag"), [&](qlonglong chiave) {
                Colonne c{{QStringLiteral("IDMovMag"), chiave}};
                c.append(testata);
                inserisci(db, QStringLiteral("MAG_Head"), c);
            });
    }

    // The rows, each column as the document's row r gives it. Table names are fixed fragments of
    // the family.
    const bool vendite = regole.famiglia == RegoleRegistrazione::Famiglia::Vendite;
    const QString righe = vendite ? QStringLiteral("VEN_Rows") : QStringLiteral("ACQ_Rows");
    const QString teste = vendite ? QStringLiteral("VEN_Head") : QStringLiteral("ACQ_Head");
    QString qta = QStringLiteral("r.Qta");
    QString valore = QStringLiteral("r.ValoreUnitario");
    if (regole.quantitaInUnitaBase) {
        // A missing or zero conversion factor counts as 1.
        const QString fattore = QStringLiteral(
            "CASE WHEN COALESCE(r.FattoreConversione, 0) = 0 THEN 1 ELSE r.FattoreConversione END");
        qta += QStringLiteral(" * ") + fattore;
        valore += QStringLiteral(" / ") + fattore;
    }
    // What the head says goes onto its rows too (MAG_Rows.DataMov, CaricoFornitore), as the head has
    // it: the triggers that would otherwise work it out row by row stay idle. Every column of
    // MAG_Rows but the key and FattoreConversione (never written here) is listed.
    struct Colonna {
        QString nome;
        QString valore;
        bool testo;
    };
    const QList<Colonna> colonne{
        {QStringLiteral("CodArt"), QStringLiteral("r.CodArt"), true},
        {QStringLiteral("Descrizione"), QStringLiteral("r.Descrizione"), true},
        {QStringLiteral("CodUnMis"), QStringLiteral("r.CodUnMis"), true},
        {QStringLiteral("Qta"), qta, false},
        {QStringLiteral("CodLotto"), QStringLiteral("r.CodLotto"), true},
        {QStringLiteral("CodVariante"), QStringLiteral("r.CodVariante"), true},
        {QStringLiteral("ValUnit"), valore, false},
        {QStringLiteral("PercSconto1"), QStringLiteral("r.PercSconto1"), false},
        {QStringLiteral("PercSconto2"), QStringLiteral("r.PercSconto2"), false},
        {QStringLiteral("CodIVA"), QStringLiteral("r.CodIVA"), true},
        {QStringLiteral("ImpRiga"), QStringLiteral("r.Imponibile"), false},
        {QStringLiteral("Imposta"), QStringLiteral("r.Imposta"), false},
        {QStringLiteral("Totale"), QStringLiteral("r.Totale"), false},
        {QStringLiteral("LinkDocRow"), QStringLiteral("r.IDDoc"), false},
        {QStringLiteral("DataMov"), QStringLiteral(":dataMov"), false},
        {QStringLiteral("CaricoFornitore"), Disponibilita::caricoFornitore(QStringLiteral(":movCarico")),
         false},
    };
    Parametri p{{QStringLiteral("id"), testa.idDoc},
                {QStringLiteral("dataMov"), data(testa.dataDocumento)},
                {QStringLiteral("movCarico"), mov}};
    QString fonte;
    QString escluse;
    if (regole.tipoDocumentoGiaMovimentato != 0) {
        // A row whose link was left empty counts as typed.
        fonte = QStringLiteral(" LEFT JOIN %1 s ON s.IDDoc = r.LinkDocHead").arg(teste);
        escluse = QStringLiteral(" AND (COALESCE(r.LinkDocHead, 0) = 0 OR s.TipoDocumento <> :giaMovimentato)");
        p.insert(QStringLiteral("giaMovimentato"), regole.tipoDocumentoGiaMovimentato);
    }
    const QString daDocumento =
        QStringLiteral(
            "FROM %1 r%2 WHERE r.IDDoc = :id AND r.TipoRiga = 1 AND r.Qta > 0 AND r.CodArt <> ''%3 "
            "AND EXISTS (SELECT 1 FROM MAG_AnagArticoli a WHERE a.CodArt = r.CodArt AND a.NoMovMag = 0)")
            .arg(righe, fonte, escluse);
    QStringList nomi, valori;
    for (const Colonna& c : colonne) {
        nomi << c.nome;
        valori << c.valore;
    }
    QString nuove;
    if (esistente) {
        // A movement saved before keeps each row the document gives again unchanged, to the letter
        // and NULL for NULL (on PostgreSQL text as text, not citext): a save with nothing changed
        // rewrites none of them, and their indexes stay as they are. The others go, and the rows
        // missing are written below, as a movement written anew would have them.
        const bool pg = Dialetto::motore(db) == Motore::PostgreSQL;
        QStringList uguali{QStringLiteral("r.IDRiga = MAG_Rows.IDRiga"),
                           QStringLiteral("MAG_Rows.FattoreConversione IS NULL")};
        for (const Colonna& c : colonne) {
            const QString m = QStringLiteral("MAG_Rows.") + c.nome;
            if (!pg)
                uguali << QStringLiteral("%1 IS %2%3")
                              .arg(m, c.valore, c.testo ? QStringLiteral(" COLLATE BINARY") : QString());
            else if (c.testo)
                uguali << QStringLiteral("CAST(%1 AS TEXT) IS NOT DISTINCT FROM CAST(%2 AS TEXT)")
                              .arg(m, c.valore);
            else
                uguali << QStringLiteral("%1 IS NOT DISTINCT FROM %2").arg(m, c.valore);
        }
        Parametri d = p;
        d.insert(QStringLiteral("mov"), mov);
        Sql::esegui(
            db,
            QStringLiteral("DELETE FROM MAG_Rows WHERE IDMovMag = :mov AND NOT EXISTS (SELECT 1 %1 AND %2)")
                .arg(daDocumento, uguali.join(QStringLiteral(" AND "))),
            d);
        nuove = QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM MAG_Rows k WHERE k.IDMovMag = :movRighe AND "
                               "k.IDRiga = r.IDRiga)");
        p.insert(QStringLiteral("movRighe"), mov);
    }
    p.insert(QStringLiteral("mov"), mov);
    Sql::esegui(
        db,
        QStringLiteral("INSERT INTO MAG_Rows (IDMovMag, IDRiga, %1) SELECT :mov, r.IDRiga, %2 %3%4")
            .arg(nomi.join(QStringLiteral(", ")), valori.join(QStringLiteral(", ")), daDocumento, nuove),
        p);
    return mov;
}

void eliminaMovimenti(QN7Form& form, int idDoc, const QStringList& causali) {
    for (const QString& c : causali)
        eliminaRegistrazione(form, idDoc, c, QStringLiteral("MAG_Head"), QStringLiteral("MAG_Rows"),
                             QStringLiteral("IDMovMag"));
}

} // namespace

int registra(QN7Form& form, const TestaDocumento& testa, const QString& numero,
             const RegoleRegistrazione& regole) {
    if (regole.causaleMagazzino.isEmpty())
        return 0;
    Transazione t(form.parametri());
    const QSqlDatabase db = connessione(form);

    // The movement that takes the goods from the document's warehouse is one head, whichever
    // of its two reasons it holds.
    const bool trasferimento = !regole.causaleUscitaTrasferimento.isEmpty() &&
                               !regole.causaleEntrataTrasferimento.isEmpty() && !testa.codDepDest.isEmpty();
    const QStringList causali = nonVuote({regole.causaleMagazzino, regole.causaleUscitaTrasferimento});
    const qlonglong mov =
        scriviMovimento(db, testa, numero, regole, causali,
                        trasferimento ? regole.causaleUscitaTrasferimento : regole.causaleMagazzino, testa.codDep);
    if (trasferimento)
        scriviMovimento(db, testa, numero, regole, {regole.causaleEntrataTrasferimento},
                        regole.causaleEntrataTrasferimento, testa.codDepDest);
    else
        eliminaMovimenti(form, testa.idDoc, nonVuote({regole.causaleEntrataTrasferimento}));
    t.conferma();
    return int(mov);
}

void elimina(QN7Form& form, int idDoc, const RegoleRegistrazione& regole) {
    eliminaMovimenti(form, idDoc,
                     nonVuote({regole.causaleMagazzino, regole.causaleUscitaTrasferimento,
                               regole.causaleEntrataTrasferimento}));
}

// ---- manual movements ----

namespace {
const QString CausaleScaricoMateriePrime = QStringLiteral("SMP");
} // namespace

void scriviTestaManuale(QN7Form& form, const TestaManuale& testa) {
    Transazione t(form.parametri());
    const QSqlDatabase db = connessione(form);
    Colonne c{{QStringLiteral("IDAnagrafica"), testa.idAnagrafica},
              {QStringLiteral("DataDoc"), data(testa.data)},
              {QStringLiteral("NumDoc"), testo(testa.numero)},
              {QStringLiteral("CodCausale"), testo(testa.causale)},
              {QStringLiteral("Commento"), testo(testa.commento)},
              {QStringLiteral("CodListino"), testo(testa.codListino)},
              {QStringLiteral("CodDep"), testo(testa.codDep)},
              {QStringLiteral("UltimaModifica"), QDate::currentDate()},
              {QStringLiteral("TipoCliFor"), testa.tipoCliFor}};
    if (testa.totale)
        c.append({QStringLiteral("Totale"), *testa.totale});
    if (aggiorna(db, QStringLiteral("MAG_Head"), c, QStringLiteral("IDMovMag = :id"),
                 {{QStringLiteral("id"), testa.idMovMag}}) == 0) {
        c.prepend({QStringLiteral("IDMovMag"), testa.idMovMag});
        inserisci(db, QStringLiteral("MAG_Head"), c);
    }
    t.conferma();
}

qlonglong registraScaricoMateriePrime(QN7Form& form, qlonglong idCarico) {
    Transazione t(form.parametri());
    const QSqlDatabase db = connessione(form);
    const bool variantiAutomatiche =
        numero(form.GetValore(QStringLiteral("SELECT FlagNumerazioneDistinteEFFAuto FROM TAB_ParametriAzienda"),
                              QStringLiteral("FlagNumerazioneDistinteEFFAuto"))) != 0;

    // The new key first, then the old unload goes: a failure below keeps the old one.
    const qlonglong smp = conNuovaChiave(
        db, QStringLiteral("MAG_Head"), QStringLiteral("IDMovMag"), [&](qlonglong chiave) {
            Sql::esegui(db,
                        QStringLiteral("INSERT INTO MAG_Head (IDMovMag, CodCausale, DataDoc, IDDoc, CodDep) "
                                       "SELECT :smp, :causale, DataDoc, IDMovMag, CodDep FROM MAG_Head "
                                       "WHERE IDMovMag = :carico"),
                        {{QStringLiteral("smp"), chiave},
                         {QStringLiteral("causale"), CausaleScaricoMateriePrime},
                         {QStringLiteral("carico"), idCarico}});
        });
    Sql::esegui(db,
                QStringLiteral("DELETE FROM MAG_Rows WHERE IDMovMag IN (SELECT IDMovMag FROM MAG_Head WHERE "
                               "IDDoc = :carico AND CodCausale = :causale AND IDMovMag <> :smp)"),
                {{QStringLiteral("carico"), idCarico},
                 {QStringLiteral("causale"), CausaleScaricoMateriePrime},
                 {QStringLiteral("smp"), smp}});
    Sql::esegui(db,
                QStringLiteral("DELETE FROM MAG_Head WHERE IDDoc = :carico AND CodCausale = :causale AND "
                               "IDMovMag <> :smp"),
                {{QStringLiteral("carico"), idCarico},
                 {QStringLiteral("causale"), CausaleScaricoMateriePrime},
                 {QStringLiteral("smp"), smp}});

    // Every component row in one statement: the parts (common components, then those of some
    // variant) and the order of the rows numbered by ROW_NUMBER. The fragments are fixed.
    const QString componenti = QStringLiteral(
        "SELECT r.IDRiga AS riga, %1 AS parte, c.Sequenza AS seq, c.CodFiglio AS CodArt, "
        "COALESCE(c.Descrizione, '') AS Descrizione, c.CodUnMis AS CodUnMis, COALESCE(c.CodLotto, '') AS CodLotto, "
        "%2 AS CodVariante, c.Qta * r.Qta AS Qta, COALESCE(a.CostoStandard, 0) AS Costo, a.CodIVA AS CodIVA "
        "FROM MAG_Rows r JOIN Distinta_Child c ON c.CodPadre = r.CodArt "
        "JOIN MAG_AnagArticoli a ON a.CodArt = c.CodFiglio WHERE r.IDMovMag = :carico%3 AND %4");
    const QString comuni = QStringLiteral("COALESCE(c.CodVariante, '') = ''");
    QString parti;
    if (variantiAutomatiche)
        parti = componenti.arg(QStringLiteral("0"), QStringLiteral("''"), QString(), comuni) +
                QStringLiteral(" UNION ALL ") +
                componenti.arg(QStringLiteral("1"), QStringLiteral("r.CodVariante"), QStringLiteral("1"),
                               QStringLiteral("COALESCE(r.CodVariante, '') <> '' AND "
                                              "COALESCE(c.CodVariante, '') <> ''"));
    else
        parti = componenti.arg(QStringLiteral("0"), QStringLiteral("COALESCE(c.CodVariante, '')"), QString(),
                               QStringLiteral("(%1 OR c.CodVariante = COALESCE(r.CodVariante, ''))").arg(comuni));
    Parametri parametri{{QStringLiteral("smp"), smp},
                        {QStringLiteral("smpData"), smp},
                        {QStringLiteral("carico"), idCarico}};
    if (variantiAutomatiche)
        parametri.insert(QStringLiteral("carico1"), idCarico);
    // An unload: no load from a party (MAG_Rows.CaricoFornitore 0).
    Sql::esegui(
        db,
        QStringLiteral("INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, Descrizione, CodUnMis, CodLotto, "
                       "CodVariante, Qta, ValUnit, ImpRiga, CodIVA, DataMov, CaricoFornitore) "
                       "SELECT :smp, ROW_NUMBER() OVER (ORDER BY x.riga, x.parte, x.seq), x.CodArt, "
                       "x.Descrizione, x.CodUnMis, x.CodLotto, x.CodVariante, ROUND(x.Qta, 4), x.Costo, "
                       "ROUND(x.Costo * x.Qta, 4), x.CodIVA, (SELECT DataDoc FROM MAG_Head WHERE "
                       "IDMovMag = :smpData), 0 FROM (%1) x")
            .arg(parti),
        parametri);
    // Components that do not move stock do not stay in the unload.
    eliminaRigheNonMovimentabili(form, smp);
    t.conferma();
    return smp;
}

void eliminaMovimentoManuale(QN7Form& form, qlonglong idMovMag) {
    Transazione t(form.parametri());
    const QSqlDatabase db = connessione(form);
    eliminaRegistrazione(form, int(idMovMag), CausaleScaricoMateriePrime, QStringLiteral("MAG_Head"),
                         QStringLiteral("MAG_Rows"), QStringLiteral("IDMovMag"));
    const Parametri id{{QStringLiteral("id"), idMovMag}};
    Sql::esegui(db, QStringLiteral("DELETE FROM MAG_Rows WHERE IDMovMag = :id"), id);
    Sql::esegui(db, QStringLiteral("DELETE FROM MAG_Head WHERE IDMovMag = :id"), id);
    t.conferma();
}

namespace {

// A company created before the flag of the one full check existed gets it, and the index of the
// items that do not move stock, at its first activation on a connection: the connection keeps
// the check in its store, so a restore of an older copy (which closes it) is checked again. Two
// workstations adding them at once: the one that finds the column already added goes on.
void preparaVerifica(QN7Form& form) {
    const QSqlDatabase db = connessione(form);
    const QString chiave = QStringLiteral("RigheMagazzinoVerificate");
    if (Sql::ricordo(db, chiave))
        return;
    if (Dialetto::aggiungiColonna(db, QStringLiteral("TAB_ParametriAzienda"), chiave,
                                  QStringLiteral("@FLAG@")))
        Sql::esegui(db, QStringLiteral("CREATE INDEX IF NOT EXISTS ix_MAG_AnagArticoli_NonMovimentabili ON "
                                       "MAG_AnagArticoli (CodArt) WHERE NoMovMag IS NULL OR NoMovMag <> 0"));
    Sql::ricorda(db, chiave, std::make_shared<const bool>(true));
}

} // namespace

int eliminaRigheNonMovimentabili(QN7Form& form) {
    preparaVerifica(form);
    // The company's rows are checked whole once: after that a row of a code that is no item
    // can no longer arise (each writer keeps its own movement clean, an item still moved is
    // never deleted), so the items flagged, or without flag, are all there is to look for.
    const QVariant verificate = form.GetValore(
        QStringLiteral("SELECT RigheMagazzinoVerificate FROM TAB_ParametriAzienda"),
        QStringLiteral("RigheMagazzinoVerificate"));
    if (verificate.isValid() && !verificate.isNull() && verificate.toInt() != 0) {
        // The items flagged that still have rows, each probed through the rows' item index (a
        // planner would rather scan every row for one joined delete); then their rows by code.
        QStringList codici;
        {
            QSqlQuery q = Sql::esegui(
                connessione(form),
                QStringLiteral("SELECT a.CodArt FROM MAG_AnagArticoli a WHERE (a.NoMovMag IS NULL OR "
                               "a.NoMovMag <> 0) AND EXISTS (SELECT 1 FROM MAG_Rows r WHERE r.CodArt = a.CodArt)"));
            while (q.next())
                codici << q.value(0).toString();
        }
        if (codici.isEmpty())
            return 0;
        Transazione t(form.parametri());
        Sql::Preparate preparate(connessione(form));
        int tolte = 0;
        for (const QString& c : std::as_const(codici))
            tolte += preparate.esegui(QStringLiteral("DELETE FROM MAG_Rows WHERE CodArt = :art"),
                                      {{QStringLiteral("art"), c}})
                         .numRowsAffected();
        t.conferma();
        return tolte;
    }
    Transazione t(form.parametri());
    const int tolte = form.EseguiQuery(QStringLiteral(
        "DELETE FROM MAG_Rows WHERE CodArt IS NOT NULL AND NOT EXISTS (SELECT 1 FROM MAG_AnagArticoli a "
        "WHERE a.CodArt = MAG_Rows.CodArt AND a.NoMovMag = 0)"));
    form.EseguiQuery(QStringLiteral("UPDATE TAB_ParametriAzienda SET RigheMagazzinoVerificate = 1"));
    t.conferma();
    return tolte;
}

int eliminaRigheNonMovimentabili(QN7Form& form, qlonglong idMovMag) {
    return form.EseguiQuery(
        QStringLiteral("DELETE FROM MAG_Rows WHERE IDMovMag = :id AND CodArt IS NOT NULL AND NOT EXISTS "
                       "(SELECT 1 FROM MAG_AnagArticoli a WHERE a.CodArt = MAG_Rows.CodArt AND a.NoMovMag = 0)"),
        {{QStringLiteral("id"), idMovMag}});
}

} // namespace RegistrazioneMagazzino
