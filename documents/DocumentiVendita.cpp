/*
 * Builds the SQL text and the bound parameters for a document family's head, footer and rows, and
 * runs the few statements this module owns. Table names come from tabelle(f) and are spliced in
 * with arg. Every value is bound, and the key always passes through chiave, so a quoted or textual
 * key binds as a number. The only other text spliced in is a Report_Default column name, which
 * must first pass colonnaLayout; that check reads the table's real columns on every call.
 * queryRighe and colonneRighe must stay parallel: the weight column has to be added to, or left
 * out of, both.
 */
#include "DocumentiVendita.h"

#include "Connessioni.h"
#include "Dialetto.h"
#include "Errori.h"
#include "Impostazioni.h"
#include "QN7Form.h"
#include "Sql.h"

#include <QDir>
#include <QSqlQuery>


namespace DocumentiVendita {

namespace {

// The key binds as its number: "'7'" and 7 both bind 7, and a key that is no number binds 0.
Parametri parametriID(const QVariant& id) {
    return {{QStringLiteral("ID"), chiave(id)}};
}

// A column of Report_Default as SQL text; a name the table does not have is refused, so no
// text from outside the fixed column set reaches a statement.
QString colonnaLayout(QN7Form& form, const QString& colonna) {
    // The columns are read from the live connection on each call. The match ignores case, but the
    // name returned keeps the table's own spelling.
    const QStringList colonne =
        Dialetto::colonne(Connessioni::apri(form.parametri()), QStringLiteral("Report_Default"));
    for (const QString& c : colonne)
        if (c.compare(colonna, Qt::CaseInsensitive) == 0)
            return Dialetto::nome(c);
    // Nothing runs for a refused name: the error carries the requested name in its text.
    throw ErroreApplicazione(3265,
                             QStringLiteral("Item cannot be found in the collection corresponding to the "
                                            "requested name or ordinal. (%1)")
                                 .arg(colonna));
}

QString testaEPiede(FamigliaDocumento f) {
    const TabelleDocumento t = tabelle(f);
    // %1 appears twice, and the head's IDDOC joins the footer's IDDoc. For sales this reads "FROM
    // VEN_Head LEFT OUTER JOIN VEN_Footer ON VEN_Head.IDDOC=VEN_Footer.IDDoc ", and the trailing
    // space lets WHERE follow.
    return QStringLiteral("SELECT * FROM %1 LEFT OUTER JOIN %2 ON %1.IDDOC=%2.IDDoc ").arg(t.testa, t.piede);
}

} // namespace

QString queryDocumento(FamigliaDocumento f) {
    // The column is qualified with the head table because both joined tables have an IDDoc.
    return testaEPiede(f) + QStringLiteral("WHERE %1.IDDoc = :ID").arg(tabelle(f).testa);
}

RecordsetPtr caricaDocumento(QN7Form& form, const QVariant& id, FamigliaDocumento f) {
    return form.GetRecordset(queryDocumento(f), parametriID(id));
}

QString queryElenco(FamigliaDocumento f) {
    const TabelleDocumento t = tabelle(f);
    // TAB_Anagrafiche is joined twice, under the aliases parte and agente. LEFT JOIN keeps a
    // document whose party or agent row is missing, with those columns NULL.
    return QStringLiteral(
               "SELECT %1.*, %2.*, parte.IDAnagrafica AS ParteTrovata, parte.RagioneSociale AS ParteRagioneSociale, "
               "parte.PartitaIVA AS PartePartitaIVA, parte.Indirizzo AS ParteIndirizzo, parte.Cap AS ParteCap, "
               "parte.Citta AS ParteCitta, parte.Provincia AS ParteProvincia, agente.RagioneSociale AS "
               "AgenteRagioneSociale FROM %1 LEFT OUTER JOIN %2 ON %1.IDDOC=%2.IDDoc "
               "LEFT JOIN TAB_Anagrafiche parte ON parte.IDAnagrafica = %1.IDAnagrafica "
               "LEFT JOIN TAB_Anagrafiche agente ON agente.IDAnagrafica = %2.IDagente "
               "WHERE %1.TipoDocumento = :Tipo ORDER BY %1.DataDocumento DESC, %1.NumeroDocumento DESC")
        .arg(t.testa, t.piede);
}

Parametri parametriElenco(int tipoDocumento) {
    return {{QStringLiteral("Tipo"), tipoDocumento}};
}

QString queryRighe(bool peso, FamigliaDocumento f) {
    // %1 stands just before ValoreUnitario, so with peso the weight is the ninth column. That
    // matches "Peso," at the same place in colonneRighe. Without it the list has 21 columns; with
    // it, 22.
    return QStringLiteral("SELECT IDRIGA,TIPORIGA,CodArt,Descrizione,CodUnMis,CodLotto,CodVariante,Qta,%1"
                          "ValoreUnitario,PercSconto1,PercSconto2,CodIVA,CodConto,Imponibile,Imposta,Totale,"
                          "Annotazioni,FattoreConversione,LinkDocRow,LinkDocHead,IDDoc FROM %2 "
                          "WHERE IDDoc = :ID ORDER BY IDRiga")
        .arg(peso ? QStringLiteral("PesoNetto,") : QString(), tabelle(f).righe);
}

QString colonneRighe(bool peso) {
    // 21 keys, or 22 with Peso, in the same order as queryRighe's select list. Each key names the
    // grid column at that position.
    return QStringLiteral("Nr,Tipo,Articolo,Descrizione,UnMis,Lotto,Variante,Qta,%1ValoreUnitario,Sconto1 %,"
                          "Sconto2 %,CodIVA,CodConto,Imponibile,Imposta,Totale,Annotazioni,FattoreConversione,"
                          "LinkDocRow,LinkDocHead,IDDoc")
        .arg(peso ? QStringLiteral("Peso,") : QString());
}

qlonglong chiave(const QVariant& id) {
    // An invalid or null variant gives 0 before any text conversion.
    if (!id.isValid() || id.isNull())
        return 0;
    bool ok = false;
    // For example, "'0042'" gives 42, while "3.5" and "12a" fail toLongLong and give 0.
    const qlonglong k = id.toString().remove(QLatin1Char('\'')).trimmed().toLongLong(&ok);
    return ok ? k : 0;
}

namespace {

// A statement every abandon of a new document runs, kept prepared on the connection (one
// round trip on a server); returns the rows it changed.
int eseguiRiusata(QN7Form& form, const QString& sql, const Parametri& p) {
    const std::shared_ptr<Sql::IstruzioneRiusata> istruzione =
        Sql::preparataRiusata(Connessioni::apri(form.parametri()), sql, p);
    // The count is read before finish, which sets the query inactive until its next run.
    const int righe = istruzione->query.numRowsAffected();
    istruzione->query.finish();
    return righe;
}

} // namespace

QString testoRimozioneTestata(FamigliaDocumento f) {
    // The IS NULL test sits in the text itself, so a head that was saved once never matches,
    // whatever key is bound.
    return QStringLiteral("DELETE FROM %1 WHERE IDDoc = :ID AND IdAnagrafica IS NULL").arg(tabelle(f).testa);
}

bool rimuoviTestataAbbandonata(QN7Form& form, const QVariant& id, FamigliaDocumento f) {
    // Key 0 names no document, so no statement reaches the server.
    if (chiave(id) == 0)
        return false;
    // True only when the server reports at least one removed row.
    return eseguiRiusata(form, testoRimozioneTestata(f), parametriID(id)) > 0;
}

QString layoutPredefinito(QN7Form& form, const QString& colonna) {
    const QString c = colonnaLayout(form, colonna);
    // The alias Layout lets GetTesto read the same name, whichever column was chosen.
    return form.GetTesto(QStringLiteral("SELECT %1 AS Layout FROM Report_Default").arg(c),
                         QStringLiteral("Layout"));
}

void impostaLayoutPredefinito(QN7Form& form, const QString& colonna, const QString& file) {
    const QString c = colonnaLayout(form, colonna);
    // With no WHERE clause, the column is set on every row of Report_Default.
    form.EseguiQuery(QStringLiteral("UPDATE Report_Default SET %1 = :File").arg(c),
                     {{QStringLiteral("File"), file}});
}

QStringList fincati(const QString& cartella) {
    // For example, "FattureEmesse" resolves to Rpt/Fincati/FattureEmesse through
    // Impostazioni::percorso.
    const QDir d(Impostazioni::percorso(QStringLiteral("Rpt/Fincati/") + cartella));
    // Only files matching *.rpt are listed, sorted by name; subfolders are left out.
    return d.exists() ? d.entryList({QStringLiteral("*.rpt")}, QDir::Files, QDir::Name) : QStringList();
}

} // namespace DocumentiVendita
