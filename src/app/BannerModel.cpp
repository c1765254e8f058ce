#include "BannerModel.h"

using namespace Qt::StringLiterals;

namespace glintfold {

BannerModel::BannerModel(AppModel& model, QObject* parent)
    : QObject(parent)
    , m_model(model) {
    for (auto signal : {&AppModel::hasScreenPermissionChanged, &AppModel::permissionNeedsResetChanged})
        connect(&model, signal, this, &BannerModel::changed);
}

// Each case as it is: a grant lost with an update (where a desktop ties grants to the build), a
// refusal the desktop keeps on record, a refusal just given, or a permission not asked for yet.
QString BannerModel::title() const {
    if (m_model.permissionNeedsReset())
        return u"화면 캡처 권한을 다시 허용해 주세요"_s;
    switch (m_model.permissionRefusal()) {
    case ScreenPermission::Refusal::onRecord:
        return u"화면 캡처가 거부되어 있습니다"_s;
    case ScreenPermission::Refusal::whenAsked:
        return u"화면 캡처를 허용하지 않았습니다"_s;
    case ScreenPermission::Refusal::none:
        break;
    }
    return u"화면 캡처 권한이 필요합니다"_s;
}

QString BannerModel::text() const {
    const QString place = m_model.permissionPlace();
    if (m_model.permissionNeedsReset())
        return u"프로그램이 새 버전으로 바뀌면 이전에 허용한 권한이 적용되지 않을 수 있습니다. "_s + place +
               u"에 켜져 있는 것으로 보여도 마찬가지입니다. \"다시 허용하기\"를 누르면 이전 기록을 지우고 "
               u"권한을 새로 요청합니다."_s;
    switch (m_model.permissionRefusal()) {
    case ScreenPermission::Refusal::onRecord:
        return u"데스크톱에 Glintfold의 화면 캡처를 거부한 기록이 있어 캡처할 수 없습니다. "_s + place +
               u"에서 허용하거나, \"다시 묻기\"를 눌러 기록을 지우고 데스크톱의 질문에서 허용해 주세요."_s;
    case ScreenPermission::Refusal::whenAsked:
        return u"데스크톱이 화면 캡처를 허용하지 않았습니다. \"다시 묻기\"를 누른 뒤 데스크톱의 질문에서 허용하거나, "_s +
               place + u"에서 Glintfold를 허용해 주세요."_s;
    case ScreenPermission::Refusal::none:
        break;
    }
    return place + u"에서 Glintfold의 화면 캡처를 허용한 뒤 프로그램을 다시 실행해 주세요."_s;
}

QString BannerModel::button() const {
    if (m_model.permissionNeedsReset())
        return u"다시 허용하기"_s;
    return m_model.permissionRefusal() == ScreenPermission::Refusal::none ? u"권한 설정 열기"_s
                                                                          : u"다시 묻기"_s;
}

void BannerModel::act() {
    // A refusal on record must go before the desktop asks again; a fresh one is asked again at once.
    if (m_model.permissionNeedsReset())
        m_model.resetPermissionAndRequestAgain();
    else if (m_model.permissionRefusal() == ScreenPermission::Refusal::onRecord)
        m_model.clearRefusalAndAsk();
    else
        m_model.requestPermission();
}

} // namespace glintfold
