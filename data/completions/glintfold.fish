# fish completion for glintfold

set -l commands capture list export-pdf search text
set -l switches show-library show-mini show-settings request-permission replace wayland x11 help version

complete -c glintfold -f
complete -c glintfold -n "not __fish_seen_subcommand_from $commands" -a capture -d '저장된 설정대로 캡처하고 새 파일의 경로를 출력합니다'
complete -c glintfold -n "not __fish_seen_subcommand_from $commands" -a list -d '보관함을 정한 순서대로 출력합니다'
complete -c glintfold -n "not __fish_seen_subcommand_from $commands" -a export-pdf -d '보관함을 순서대로 PDF 하나로 내보냅니다'
complete -c glintfold -n "not __fish_seen_subcommand_from $commands" -a search -d '낱말이 모두 들어 있는 캡처를 출력합니다'
complete -c glintfold -n "not __fish_seen_subcommand_from $commands" -a text -d '캡처에서 읽어 낸 글자를 출력합니다'

complete -c glintfold -n "not __fish_seen_subcommand_from $commands" -l show-library -d '보관함 창을 엽니다'
complete -c glintfold -n "not __fish_seen_subcommand_from $commands" -l show-mini -d '미니 창을 엽니다'
complete -c glintfold -n "not __fish_seen_subcommand_from $commands" -l show-settings -d '설정 창을 엽니다'
complete -c glintfold -n "not __fish_seen_subcommand_from $commands" -l request-permission -d '화면 캡처 권한을 요청합니다'
complete -c glintfold -n "not __fish_seen_subcommand_from $commands" -l replace -d '실행 중인 Glintfold를 끝내고 새로 시작합니다'
complete -c glintfold -n "not __fish_seen_subcommand_from $commands" -l wayland -d 'Wayland 세션으로 실행합니다'
complete -c glintfold -n "not __fish_seen_subcommand_from $commands" -l x11 -d 'X11 세션으로 실행합니다'
complete -c glintfold -n "not __fish_seen_subcommand_from $commands" -l help -d '도움말을 보여 줍니다'
complete -c glintfold -n "not __fish_seen_subcommand_from $commands" -l version -d '버전을 보여 줍니다'

complete -c glintfold -n "__fish_seen_subcommand_from capture" -l clipboard -d '파일 없이 클립보드로만 캡처합니다'
complete -c glintfold -n "__fish_seen_subcommand_from list" -a '(__fish_complete_directories)'
complete -c glintfold -n "__fish_seen_subcommand_from export-pdf" -l page -x -a 'fit a4' -d '쪽 크기'
complete -c glintfold -n "__fish_seen_subcommand_from export-pdf" -l searchable -d '읽어 낸 글자를 보이지 않는 텍스트로 얹습니다'
complete -c glintfold -n "__fish_seen_subcommand_from export-pdf" -l plain -d '글자 없이 이미지만 담습니다'
complete -c glintfold -n "__fish_seen_subcommand_from export-pdf search" -l from -x -a '(__fish_complete_directories)' -d '폴더'
complete -c glintfold -n "__fish_seen_subcommand_from export-pdf" -F -a '(__fish_complete_suffix .pdf)'
complete -c glintfold -n "__fish_seen_subcommand_from text" -F -a '(__fish_complete_suffix .png; __fish_complete_suffix .jpg)'
