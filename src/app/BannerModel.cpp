#include "BannerModel.h"

using namespace Qt::StringLiterals;

namespace glintfold {

BannerModel::BannerModel(AppModel& model, QObject* parent)
    : QObject(parent)
    , m_model(model) {
    for (auto signal : {&AppModel::hasScreenPermissionChanged, &AppModel::permissionNeedsResetChanged})
        connect(&model, signal, this, &BannerModel::changed);
}

QString BannerModel::title() const {
    return m_model.permissionNeedsReset() ? u"화면 캡처 권한을 다시 허용해 주세요"_s
                                          : u"화면 캡처 권한이 필요합니다"_s;
}

QString BannerModel::text() const {
    const QString place = m_model.permissionPlace();
    return m_model.permissionNeedsReset()
               ? u"앱이 새 버전으로 바뀌면 이전에 허용한 권한이 적용되지 않을 수 있습니다. "_s + place +
                     u"에 켜져 있는 것으로 보여도 마찬가지입니다. \"다시 허용하기\"를 누르면 이전 기록을 지우고 "
                     u"권한을 새로 요청합니다."_s
               : place + u"에서 Glintfold의 화면 캡처를 허용한 뒤 앱을 다시 실행해 주세요."_s;
}

QString BannerModel::button() const {
    return m_model.permissionNeedsReset() ? u"다시 허용하기"_s : u"권한 설정 열기"_s;
}

void BannerModel::act() {
    m_model.permissionNeedsReset() ? m_model.resetPermissionAndRequestAgain() : m_model.requestPermission();
}

} // namespace glintfold
