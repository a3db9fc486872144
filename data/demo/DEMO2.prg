; DEMO2: a sniper. Looks
; down all four roads and
; fires low along them.
         IFSHT DODGE
; across the river under a
; tree, wire on the bank
         FORWD 3
         LEFT 1
         BLOCK
         FORWD 1
         BLOCK
         FORWD 1
SCAN     SEEK F,TANK
         JZ FRONT
         SEEK R,TANK
         JZ RSIDE
         CALL ROAM
         INC E
         CMP E,3
         JNZ SCAN
         MOV E,0
         SEEK L,TANK
         JZ LSIDE
         SEEK B,TANK
         JZ REAR
         JMP SCAN
;
; the enemy X cells away
FRONT    CMP X,1
         JZ AWAY
         FILO X
         JMP SCAN
RSIDE    CMP X,1
         JZ AWAY
         TRGT 1
         FILO X
         TLFT 1
         JMP SCAN
LSIDE    CMP X,1
         JZ AWAY
         TLFT 1
         FILO X
         TRGT 1
         JMP SCAN
REAR     CMP X,1
         JZ AWAY
         TRGT 2
         FILO X
         TRGT 2
         JMP SCAN
AWAY     TOUCH B,USED
         JZ AWAYTURN
         BACK 1
         JMP SCAN
AWAYTURN RIGHT 1
         JMP SCAN
;
; a step, or a turn where
; the road is closed and
; after D steps
ROAM     DEC D
         JC RTURN
         JZ RTURN
         TOUCH F,USED
         JZ RTURN
         FORWD 1
         RET
RTURN    MOV D,3
         INC C
         CMP C,3
         JNC RLEFT
         RIGHT 1
         RET
RLEFT    MOV C,0
         LEFT 1
         RET
;
; shot at: one step ahead,
; wire behind
DODGE    TOUCH F,USED
         JZ DODGEB
         BLOCK
         FORWD 1
         IRET
DODGEB   LEFT 1
         IRET
