/*
 * Writes and removes the generated journal entry of a document. registra first looks for an
 * existing head with the document key and the journal reason. If one exists, it updates that head
 * and deletes its lines; otherwise it inserts a head under a new key taken through the shared key
 * helper. It then writes one line on the party's account, putting the shown document total on the
 * debit or the credit side. Every statement runs on the form's connection inside a Transazione
 * opened here, and elimina passes the two tables and the key column to the shared removal.
 */
#include "RegistrazionePrimaNota.h"

#include "QN7Form.h"
#include "RegistrazioniComuni.h"
#include "Sql.h"
#include "Transazione.h"

#include <QSqlQuery>

using namespace RegistrazioniComuni;

namespace RegistrazionePrimaNota {

int registra(QN7Form& form, const TestaDocumento& testa, const QString& numero,
             const RegoleRegistrazione& regole) {
    // With no journal reason nothing is read or written, no transaction is opened, and the caller
    // gets 0.
    if (regole.causalePrimaNota.isEmpty())
        return 0;
    // Opened before the first statement, so the head, the removal of the old lines and the new
    // line belong to one transaction; conferma at the end is reached only if none of them threw.
    Transazione t(form.parametri());
    const QSqlDatabase db = connessione(form);

    // Generated entries take no protocol number and leave the registration date alone.
    const Colonne testata{
        {QStringLiteral("IDDoc"), testa.idDoc},
        {QStringLiteral("DataDocumento"), data(testa.dataDocumento)},
        {QStringLiteral("CodCausale"), regole.causalePrimaNota},
        {QStringLiteral("Commento"), testo({})},
        {QStringLiteral("Riferimento"), testo({})},
        {QStringLiteral("Protocollo"), QStringLiteral("0")},
        {QStringLiteral("TipoCliFor"), regole.tipoCliFor},
        {QStringLiteral("TotImponibile"), testa.totImponibile ? QVariant(*testa.totImponibile) : QVariant()},
        {QStringLiteral("TotImposta"), testa.totImpostaMostrata},
        {QStringLiteral("TotDocumento"), testa.totDocumentoMostrato},
        {QStringLiteral("NumeroDocumento"), testo(numero)}};

    // 0 means no entry yet; when several heads carry this document and reason, ORDER BY makes the
    // lowest key the one that is rewritten.
    qlonglong voce = 0;
    {
        QSqlQuery q = Sql::esegui(
            db,
            QStringLiteral("SELECT IDPrimaNota FROM PrimaNota_Head WHERE IDDoc = :id AND "
                           "CodCausale = :c ORDER BY IDPrimaNota"),
            {{QStringLiteral("id"), testa.idDoc}, {QStringLiteral("c"), regole.causalePrimaNota}});
        if (q.next())
            voce = q.value(0).toLongLong();
    }
    if (voce > 0) {
        // The entry keeps its key across saves; its old lines are dropped so the single line
        // written below never sits next to a stale one.
        aggiorna(db, QStringLiteral("PrimaNota_Head"), testata, QStringLiteral("IDPrimaNota = :voce"),
                 {{QStringLiteral("voce"), voce}});
        Sql::esegui(db, QStringLiteral("DELETE FROM PrimaNota_Cont WHERE IDPrimaNota = :voce"),
                    {{QStringLiteral("voce"), voce}});
    } else {
        // The key column comes first, then the shared head columns; a key found already taken is
        // retried inside conNuovaChiave's savepoint, so this transaction goes on.
        voce = conNuovaChiave(db, QStringLiteral("PrimaNota_Head"), QStringLiteral("IDPrimaNota"),
                              [&](qlonglong chiave) {
                                  Colonne c{{QStringLiteral("IDPrimaNota"), chiave}};
                                  c.append(testata);
                                  inserisci(db, QStringLiteral("PrimaNota_Head"), c);
                              });
    }

    // The name from the head, or else read from the party register; with no party row found it
    // stays empty and is stored as empty text.
    QString nome = testa.nomeCliente;
    if (nome.isEmpty()) {
        QSqlQuery q = Sql::esegui(
            db, QStringLiteral("SELECT RagioneSociale FROM TAB_Anagrafiche WHERE IDAnagrafica = :id"),
            {{QStringLiteral("id"), testa.idAnagrafica}});
        if (q.next())
            nome = q.value(0).toString();
    }
    // A supplier's document (received invoice or credit note) credits the party's account.
    const bool avere = regole.tipoCliFor == 2;
    // The entry always has exactly one line, numbered 1. With tipoCliFor 2 and a shown total of
    // 122, ImportoDare is 0 and ImportoAvere is 122; any other kind gives ImportoDare 122 and
    // ImportoAvere 0.
    inserisci(db, QStringLiteral("PrimaNota_Cont"),
              {{QStringLiteral("IDRiga"), 1},
               {QStringLiteral("TipoRiga"), regole.tipoCliFor},
               {QStringLiteral("Descrizione"), testo(nome)},
               {QStringLiteral("CodConto"), regole.contoPrimaNota},
               {QStringLiteral("ImportoDare"), avere ? QVariant(0) : testa.totDocumentoMostrato},
               {QStringLiteral("ImportoAvere"), avere ? testa.totDocumentoMostrato : QVariant(0)},
               {QStringLiteral("Annotazioni"), testo({})},
               {QStringLiteral("IDCliFor"), testa.idAnagrafica},
               {QStringLiteral("IDPrimaNota"), voce}});
    t.conferma();
    // The 64-bit key is narrowed to int for the caller.
    return int(voce);
}

// An empty reason deletes nothing, since eliminaRegistrazione returns before opening a
// transaction.
void elimina(QN7Form& form, int idDoc, const QString& causale) {
    eliminaRegistrazione(form, idDoc, causale, QStringLiteral("PrimaNota_Head"),
                         QStringLiteral("PrimaNota_Cont"), QStringLiteral("IDPrimaNota"));
}

} // namespace RegistrazionePrimaNota
