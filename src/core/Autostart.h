#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace glintfold {

// Starting the program when the user logs in, as the settings window switches it.
class LoginStart {
public:
    // Empty when the change holds; otherwise why not (Korean, for the user).
    using Done = std::function<void(const std::optional<QString>& failure)>;
    virtual ~LoginStart() = default;
    [[nodiscard]] virtual bool isEnabled() const = 0;
    // Answers through `done`, now or later (a desktop may ask the user first).
    virtual void change(bool on, Done done) = 0;
};

// Starting the program when the user logs in: an XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/io.glintfold.Glintfold.desktop) that runs this very executable.
// The entry's presence is the setting, so a desktop's own autostart settings and ours agree.
class Autostart final : public LoginStart {
public:
    static inline const QString entryName = QStringLiteral("io.glintfold.Glintfold.desktop");

    // `program` is the executable the entry runs (the running one by default).
    explicit Autostart(QString folder = defaultFolder(), QString program = {});

    [[nodiscard]] static QString defaultFolder();
    [[nodiscard]] QString entryPath() const;

    // On when our entry is there and not switched off by the desktop (Hidden, or GNOME's
    // X-GNOME-Autostart-enabled=false).
    [[nodiscard]] bool isEnabled() const override;
    // Writes or removes the entry; the reason in Korean when that failed.
    [[nodiscard]] std::optional<QString> setEnabled(bool enabled) const;
    void change(bool on, Done done) override { done(setEnabled(on)); }

    // The entry's text: Exec quoted as the Desktop Entry format asks, so that a path with
    // spaces, quotes, "$" or "%" runs as itself.
    [[nodiscard]] static QByteArray entry(const QString& program);
    // One argument of an Exec line, quoted and escaped.
    [[nodiscard]] static QString quotedExecArgument(const QString& argument);

private:
    QString m_folder;
    QString m_program;
};

} // namespace glintfold
