; mirror of SNAJPER:
; finds the enemy
; along one of its four
; roads, turns its turret
; there in two turns and
; fires a low shell.
SCAN     SEEK F,TANK
         JZ AHEAD
         SEEK L,TANK
         JZ RSIDE
         SEEK R,TANK
         JZ LSIDE
         SEEK B,TANK
         JZ REAR
         RADAR
         JMP SCAN
AHEAD    WAIT
         WAIT
         JMP SHOOT
RSIDE    TLFT 1
         WAIT
         JMP SHOOT
LSIDE    TRGT 1
         WAIT
         JMP SHOOT
REAR     TLFT 2
SHOOT    FILO X
         JMP SCAN
