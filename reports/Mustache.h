#pragma once

#include <QString>
#include <QVector>

#include <functional>
#include <memory>

// The mustache tags of a report's body and bands, rendered straight from the report's data.
// The data stay where they were read (rows of the statements); the template asks a Sorgente
// for each name, so no object is built per row. Tags: {{name}} (HTML-escaped), {{{name}}} and
// {{&name}} (as they stand), {{#name}}...{{/name}} (a list once per element, a value once, nothing
// for a missing, false or empty value), {{^name}}...{{/name}} (only for those), {{! comment}},
// {{>name}} (the value read as a template), {{=<% %>=}} (other delimiters), {{.}} (the value of the
// innermost section). A line holding only section tags and blanks is left out of the output.
namespace Mustache {

// A name as a tag writes it; the data look it up without regard to case.
struct Nome {
    QString scritto;
    QString minuscolo;
    // Set by the data when they number the names they know (see Modello::nomi), -1 otherwise.
    mutable int indice = -1;
};

// Where a value lives, opaque to the template: the data's own kind and coordinates.
struct Nodo {
    int tipo = 0;
    int a = 0;
    int b = 0;
    int c = 0;
    const void* p = nullptr;
    const void* q = nullptr;
};

// What a name stands for: text (never empty: an empty value is false), false, a list of
// `quanti` elements, or an object.
struct Valore {
    enum class Tipo { Falso, Testo, Elenco, Oggetto };
    Tipo tipo = Tipo::Falso;
    QString testo;
    int quanti = 0;
    Nodo nodo; // the object, or the list the data give the elements of
};

// The data a template is filled from.
class Sorgente {
public:
    virtual ~Sorgente() = default;
    // The value of `nome` in the object `nodo`; false when the object has no such name (the
    // template then looks in the enclosing sections).
    virtual bool cerca(const Nodo& nodo, const Nome& nome, Valore& valore) const = 0;
    // Element i of a list value.
    virtual Nodo elemento(const Valore& elenco, int i) const = 0;
};

class Modello {
public:
    // Parses the template; a malformed one is not valid and says why.
    explicit Modello(const QString& testo);
    ~Modello();
    Modello(const Modello&) = delete;
    Modello& operator=(const Modello&) = delete;

    bool valido() const { return m_errore.isEmpty(); }
    const QString& errore() const { return m_errore; }
    // Every name the template looks up (sections and values), for the data to number.
    QVector<const Nome*> nomi() const;
    // The template filled from `radice`; on a partial that is not a valid template, nothing,
    // with the reason in `errore`.
    QString rendi(const Sorgente& sorgente, const Nodo& radice, QString* errore = nullptr) const;
    // The same, handed over in pieces of whole lines as soon as a piece reaches `soglia`
    // characters (the last piece may be shorter), so that a long text is never held whole.
    // `versa` may take the piece's text away.
    using Versamento = std::function<void(QString& pezzo)>;
    void rendi(const Sorgente& sorgente, const Nodo& radice, const Versamento& versa, qsizetype soglia,
               QString* errore = nullptr) const;

    struct Elemento;
    const Elemento& radice() const { return *m_radice; }

private:
    std::unique_ptr<Elemento> m_radice;
    QString m_errore;
};

// The text with & < > " ' written as HTML entities, and the CR of each CR LF left out.
void aggiungiEscape(QString& uscita, const QString& testo);

} // namespace Mustache
