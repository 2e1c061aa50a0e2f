#pragma once

#include <QDate>
#include <QStringList>
#include <QString>
#include <QVector>

class QN7Form;

// The rules of the manual first-entry journal entries (PrimaNota_Head, PrimaNota_Cont), without
// widgets: which side of a line may be edited under a reason, the balancing amount of a new
// line, the totals and the checks of a save, the protocol an entry keeps or takes, and the
// deletion of an entry with its protocol given back.
namespace RegolePrimaNota {

// Line kinds (TipoRiga).
inline constexpr int Cliente = 1;
inline constexpr int Fornitore = 2;
inline constexpr int Altro = 3;

// The codes of the entries the documents generate: never shown or touched by the journal window.
inline const QStringList& causaliGenerate() {
    static const QStringList c{QStringLiteral("FE"), QStringLiteral("FA"), QStringLiteral("NE"),
                               QStringLiteral("FR"), QStringLiteral("NR")};
    return c;
}

enum class Lato { Dare, Avere };

// Whether a side of a line of that kind may take an amount under the reason. "INC" (a
// collection: the customer is credited, the cash debited) and "PAG" (a payment: the supplier is
// debited, the cash credited) bind the sides; they are compared exactly, so any other text,
// "inc" included, leaves both sides free.
bool latoModificabile(const QString& causale, int tipoRiga, Lato lato);

// Sums of the lines. Amounts add as ten-thousandths (the stored precision), so no binary error
// creeps into the difference; the balance is judged at two decimals.
struct Totali {
    qint64 dare = 0;  // ten-thousandths
    qint64 avere = 0; // ten-thousandths
    int righe = 0;

    void aggiungi(double importoDare, double importoAvere);
    double totaleDare() const { return dare / 10000.0; }
    double totaleAvere() const { return avere / 10000.0; }
    // Dare minus Avere at two decimals.
    double scostamento() const;
    bool bilanciata() const { return scostamento() == 0.0; }
};

// The amount a new line proposes: the side and amount that balance the entry (Avere when the
// debits are larger, else Dare, 0 on a balanced entry).
struct Saldo {
    Lato lato = Lato::Dare;
    double importo = 0;
};
Saldo proponiSaldo(const Totali& t);

// The reasons a save is refused, each followed by "\r\n" but the last, in order: no reason, no
// line, each line without an account (by its number), an entry that does not balance. Empty
// when the entry may be saved.
QString motiviCheckCAMPI(const QString& causale, const QVector<QString>& contiRighe, const Totali& t);

// The protocol of a stored entry as it was loaded: registration date and protocol.
struct ProtocolloSalvato {
    QDate dataRegistrazione; // invalid for an entry never saved
    QString protocollo;
};

// What the protocol box proposes when the registration date becomes `nuovaData`: the stored
// protocol while the entry stays in its registration year, else the next protocol of the new
// year (the counter is not taken).
QString protocolloProposto(QN7Form& form, const ProtocolloSalvato& salvato, const QDate& nuovaData);

// The protocol a save stores, inside the save's transaction. An empty box takes the next
// protocol of the registration year from the counter; an entry moved into another registration
// year that still shows its stored or the proposed protocol takes the new year's next protocol
// from the counter too (so no later entry gets it again); any other text is stored as typed.
QString protocolloDaSalvare(QN7Form& form, const QString& testo, const QDate& dataRegistrazione,
                            const ProtocolloSalvato& salvato, const QString& proposto);

// Deletes a manual entry and its lines in one transaction. A numeric protocol is given back to
// the counter of its registration year when it is still that year's last one.
void elimina(QN7Form& form, qlonglong idPrimaNota);

} // namespace RegolePrimaNota
