#pragma once

#include <QString>

#include <optional>

class QN7Form;

// The item look-ups of the rows grids (documents and stock movements): a barcode read into the
// description, the completion of a typed code, the code the item card opens on and the patterns
// of the search lists. Typed text is always bound; its "%" and "_" match themselves and case is
// ignored on both engines.
namespace RicercaArticoli {

// LUNCODICEARTICOLO of the company parameters: how many characters of a typed text form a code
// (0 when unset).
int lunghezzaCodice(QN7Form& form);

// The bound pattern ":p" of a text at the beginning of a field, the typed "%", "_" and "!"
// escaped, and the condition that matches a field against it.
QString modelloInizio(const QString& testo);
QString condizioneInizio(const QString& campo);

// The item of a barcode: the first LUNCODICEARTICOLO characters of `testo` looked up in
// Mag_BarCodeArticoli. Nothing when no item carries it.
struct ArticoloBarCode {
    QString codArt;
    QString descrizione;
    QString codIVA;
    QString unMisBase;
};
std::optional<ArticoloBarCode> daCodiceABarre(QN7Form& form, const QString& testo);

// Completion of a code typed into a description: how many item codes begin with the first
// LUNCODICEARTICOLO characters of `testo` (items out of production left out), and the first of
// them in code order (out of production included; empty when there is none).
int contaCodici(QN7Form& form, const QString& testo);
QString primoCodice(QN7Form& form, const QString& testo);

// The item card's code: the first code, in code order, that begins with `testo`, among the
// items of kind `tipoArticolo` when given. Empty when none does.
QString codiceScheda(QN7Form& form, const QString& testo, std::optional<int> tipoArticolo = std::nullopt);

} // namespace RicercaArticoli
