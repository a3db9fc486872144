; 09STRZEL: a sniper
; under a branch. It stays
; put, sweeps its radar,
; lobs at a tank close by
; and shoots far down its
; lines, at hidden tanks
; too.
         IFSHT DODGE
         RIGHT 1
SCAN     INC E
         CMP E,3
         JC LINES
         MOV E,0
         RADAR
         JNZ LINES
         CALL NEAR
LINES    SEEK F,TANK
         JZ AHEAD
         SEEK F,BRANCH
         JNZ S2
         LOOK F,X
         CMP X,11
         JZ AHEAD2
S2       SEEK R,TANK
         JZ RSIDE
         SEEK R,BRANCH
         JNZ S3
         LOOK R,X
         CMP X,11
         JZ RSIDE
S3       SEEK L,TANK
         JZ LSIDE
         SEEK L,BRANCH
         JNZ S4
         LOOK L,X
         CMP X,11
         JZ LSIDE
S4       SEEK B,TANK
         JZ REAR
         WAIT
         JMP SCAN
AHEAD2   SEEK F,BRANCH
AHEAD    MOV C,X
         CALL SHOOT
         JMP SCAN
RSIDE    RIGHT 1
         JMP LINES
LSIDE    LEFT 1
         JMP LINES
REAR     RIGHT 2
         JMP LINES
NEAR     ABS A,X
         CMP A,2
         JNC NEAR2
         MOV C,Y
         CMP C,2
         JC NEAR2
         CALL LOB
NEAR2    RET
SHOOT    CMP C,1
         JZ BACKUP
         SEEK F,USED
         CMP X,C
         JC LOB
         CMP C,4
         JNC LOW
LOB      ATOM A
         CMP A,0
         JZ LOW
         FIRE C
         RET
LOW      FILO C
         RET
BACKUP   TOUCH B,EMPTY
         JNZ LOW
         BACK 1
         RET
DODGE    TOUCH R,EMPTY
         JNZ DLEFT
         TOUCH R,MINE
         JZ DLEFT
         RIGHT 1
         FORWD 1
         IRET
DLEFT    LEFT 1
         TOUCH F,EMPTY
         JNZ DOUT
         FORWD 1
DOUT     IRET
